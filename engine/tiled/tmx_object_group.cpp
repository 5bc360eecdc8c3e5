/*
 * Copies one parsed object group into a ref-counted object, so its lookups by name work on the
 * group's own data.
 */
#include "engine/tiled/tmx_object_group.hpp"

namespace engine {

RefPtr<TMXObjectGroup> TMXObjectGroup::create(const TMXObjectGroupInfo& info) {
    RefPtr<TMXObjectGroup> group = makeRef<TMXObjectGroup>();
    group->_name = info.name;
    group->_properties = info.properties;
    group->_objects = info.objects;
    return group;
}

Value TMXObjectGroup::getProperty(const std::string& name) const {
    auto it = _properties.find(name);
    return it == _properties.end() ? Value() : it->second;
}

ValueMap TMXObjectGroup::getObject(const std::string& name) const {
    // Scans in stored order; objects without a "name" key are skipped, and the match is returned
    // as a copy.
    for (const Value& o : _objects) {
        const ValueMap& m = o.asValueMap();
        auto it = m.find("name");
        if (it != m.end() && it->second.asString() == name) return m;
    }
    return {};
}

}  // namespace engine
