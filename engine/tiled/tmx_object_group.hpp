#pragma once

#include <string>

#include "engine/base/ref.hpp"
#include "engine/base/value.hpp"
#include "engine/tiled/tmx_map_info.hpp"

namespace engine {

// A named group of objects; each object is a ValueMap as the parser delivers it.
class TMXObjectGroup : public Ref {
public:
    static RefPtr<TMXObjectGroup> create(const TMXObjectGroupInfo& info);

    const std::string& getGroupName() const { return _name; }
    const ValueMap& getProperties() const { return _properties; }
    Value getProperty(const std::string& name) const;
    const ValueVector& getObjects() const { return _objects; }
    // The first object of that name; an empty map when there is none.
    ValueMap getObject(const std::string& name) const;

private:
    std::string _name;
    ValueMap _properties;
    ValueVector _objects;
};

}  // namespace engine
