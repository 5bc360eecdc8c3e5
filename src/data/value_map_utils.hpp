#pragma once

#include <string>

#include "data/data_value.hpp"
#include "engine/base/geometry.hpp"

namespace Lirana {

// Typed reads of a record with defaults. The override form first looks for the override key in a
// per-instance record (may be null), then reads the record itself.
class ValueMapUtils {
public:
    static std::string tryGetString(const std::string& key, const DataMap& map, const std::string& def);
    static int tryGetInt(const std::string& key, const DataMap& map, int def);
    static float tryGetFloat(const std::string& key, const DataMap& map, float def);
    static bool tryGetBool(const std::string& key, const DataMap& map, bool def);
    static DataValue tryGetValue(const std::string& key, const DataMap& map, const DataValue& def);
    // From a list of at least two numbers; the default for anything else.
    static engine::Vec2 tryGetVec2(const std::string& key, const DataMap& map, const engine::Vec2& def);

    static std::string tryGetString(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                    const DataMap* overrides, const std::string& def);
    static int tryGetInt(const std::string& key, const DataMap& map, const std::string& overrideKey,
                         const DataMap* overrides, int def);
    static float tryGetFloat(const std::string& key, const DataMap& map, const std::string& overrideKey,
                             const DataMap* overrides, float def);
    static bool tryGetBool(const std::string& key, const DataMap& map, const std::string& overrideKey,
                           const DataMap* overrides, bool def);
    static DataValue tryGetValue(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                 const DataMap* overrides, const DataValue& def);
    static engine::Vec2 tryGetVec2(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                   const DataMap* overrides, const engine::Vec2& def);

    // The entry the override form reads: the override when present, else the record's; null when neither.
    static const DataValue* find(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                 const DataMap* overrides);
    static const DataValue* find(const std::string& key, const DataMap& map);
};

}  // namespace Lirana
