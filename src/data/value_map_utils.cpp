/*
 * Reads typed values out of a record, falling back to the caller's default. Every reader gets an
 * entry from one of the two find methods, null when the key is absent, and then converts it. The
 * default therefore covers absence; a value of another type goes through DataValue's own
 * conversion, except in the vector readers, where an unusable list also yields the default. The
 * forms with an override key differ only in which entry they find.
 */
#include "data/value_map_utils.hpp"

namespace Lirana {

namespace {
// Elements past the second are ignored: [3, 4, 9] gives (3, 4), while [3] gives def.
engine::Vec2 toVec2(const DataValue* v, const engine::Vec2& def) {
    if (!v || !v->isVector()) return def;
    const DataList& list = v->asValueVector();
    if (list.size() < 2) return def;
    return {list[0].asFloat(), list[1].asFloat()};
}
}  // namespace

// The pointer leads into the map itself, so it is good only while that entry stays there.
const DataValue* ValueMapUtils::find(const std::string& key, const DataMap& map) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

const DataValue* ValueMapUtils::find(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                     const DataMap* overrides) {
    if (overrides) {
        auto it = overrides->find(overrideKey);
        // Presence alone decides: with override key "bullet_special", an instance that stores
        // false there wins over a record whose "special" is true.
        if (it != overrides->end()) return &it->second;
    }
    return find(key, map);
}

std::string ValueMapUtils::tryGetString(const std::string& key, const DataMap& map, const std::string& def) {
    const DataValue* v = find(key, map);
    return v ? v->asString() : def;
}
int ValueMapUtils::tryGetInt(const std::string& key, const DataMap& map, int def) {
    const DataValue* v = find(key, map);
    return v ? v->asInt() : def;
}
float ValueMapUtils::tryGetFloat(const std::string& key, const DataMap& map, float def) {
    const DataValue* v = find(key, map);
    return v ? v->asFloat() : def;
}
bool ValueMapUtils::tryGetBool(const std::string& key, const DataMap& map, bool def) {
    const DataValue* v = find(key, map);
    return v ? v->asBool() : def;
}
DataValue ValueMapUtils::tryGetValue(const std::string& key, const DataMap& map, const DataValue& def) {
    const DataValue* v = find(key, map);
    // Returned by value, so the caller holds no pointer into the map as it would with find.
    return v ? *v : def;
}
engine::Vec2 ValueMapUtils::tryGetVec2(const std::string& key, const DataMap& map, const engine::Vec2& def) {
    return toVec2(find(key, map), def);
}

std::string ValueMapUtils::tryGetString(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                        const DataMap* overrides, const std::string& def) {
    const DataValue* v = find(key, map, overrideKey, overrides);
    return v ? v->asString() : def;
}
int ValueMapUtils::tryGetInt(const std::string& key, const DataMap& map, const std::string& overrideKey,
                             const DataMap* overrides, int def) {
    const DataValue* v = find(key, map, overrideKey, overrides);
    return v ? v->asInt() : def;
}
float ValueMapUtils::tryGetFloat(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                 const DataMap* overrides, float def) {
    const DataValue* v = find(key, map, overrideKey, overrides);
    return v ? v->asFloat() : def;
}
bool ValueMapUtils::tryGetBool(const std::string& key, const DataMap& map, const std::string& overrideKey,
                               const DataMap* overrides, bool def) {
    const DataValue* v = find(key, map, overrideKey, overrides);
    return v ? v->asBool() : def;
}
DataValue ValueMapUtils::tryGetValue(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                     const DataMap* overrides, const DataValue& def) {
    const DataValue* v = find(key, map, overrideKey, overrides);
    return v ? *v : def;
}
engine::Vec2 ValueMapUtils::tryGetVec2(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                       const DataMap* overrides, const engine::Vec2& def) {
    // An override that is not a usable list still wins: the record's own list is not consulted.
    return toVec2(find(key, map, overrideKey, overrides), def);
}

}  // namespace Lirana
