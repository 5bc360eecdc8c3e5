#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/node.hpp"
#include "engine/tiled/tmx_layer.hpp"
#include "engine/tiled/tmx_map_info.hpp"
#include "engine/tiled/tmx_object_group.hpp"

namespace engine {

// A Tiled map as a node: one child TMXLayer per tile layer (z-order = file order), object groups by name.
// Content size is the map in pixels; the origin is the bottom-left corner.
class TMXTiledMap : public Node {
public:
    // A bad map logs one error (file and reason) and answers none; `error` receives the reason.
    static RefPtr<TMXTiledMap> create(const std::string& file, std::string* error = nullptr);
    static RefPtr<TMXTiledMap> createWithXML(std::string_view xml, const std::string& directory,
                                             std::string* error = nullptr);

    // How tileset images become textures; without one, through the texture cache.
    static void setTextureLoader(TileTextureLoader loader);
    static const TileTextureLoader& getTextureLoader();

    const Size& getMapSize() const { return _info->mapSize; }
    const Size& getTileSize() const { return _info->tileSize; }
    const ValueMap& getProperties() const { return _info->properties; }
    Value getProperty(const std::string& name) const;

    // Among this map's children (a layer moved elsewhere is no longer found here).
    TMXLayer* getLayer(const std::string& name) const;
    TMXObjectGroup* getObjectGroup(const std::string& name) const;
    const std::vector<RefPtr<TMXObjectGroup>>& getObjectGroups() const { return _objectGroups; }
    // Properties of the tile a gid names as a ValueMap, null when it has none.
    Value getPropertiesForGID(uint32_t gid) const;

    const TMXMapInfo& getMapInfo() const { return *_info; }

private:
    TMXTiledMap() = default;
    bool initWithInfo(TMXMapInfo&& info);

    std::shared_ptr<const TMXMapInfo> _info;
    std::vector<RefPtr<TMXObjectGroup>> _objectGroups;
};

}  // namespace engine
