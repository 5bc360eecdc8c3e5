#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/texture_2d.hpp"
#include "engine/scene/node.hpp"
#include "engine/tiled/tmx_map_info.hpp"

namespace engine {

// Loads a tileset image by its resolved name ("Maps/tiles.png"); an empty result draws nothing.
using TileTextureLoader = std::function<RefPtr<Texture2D>(const std::string& imageName)>;

// One tile layer of a map, drawn from its tilesets' textures. Rows are counted from the top.
// The layer owns its tiles, so it keeps working when moved under another parent.
class TMXLayer : public Node {
public:
    static RefPtr<TMXLayer> create(const TMXLayerInfo& info, std::shared_ptr<const TMXMapInfo> map,
                                   const TileTextureLoader& loader);

    const std::string& getLayerName() const { return _layerName; }
    Size getLayerSize() const { return Size(float(_width), float(_height)); }
    const Size& getMapTileSize() const { return _tileSize; }
    const ValueMap& getProperties() const { return _properties; }
    Value getProperty(const std::string& name) const;

    // 0 for an empty cell or outside the layer.
    uint32_t getTileGIDAt(int column, int row) const;
    uint32_t getTileGIDAt(const Vec2& tile) const;
    // The masked flip bits (TMX_FLIPPED_*) of a cell.
    uint32_t getTileFlagsAt(int column, int row) const;
    void setTileGID(uint32_t gid, int column, int row);
    void removeTileAt(int column, int row);
    void removeTileAt(const Vec2& tile);
    // Properties of the tile a gid names, null value when it has none.
    Value getTileProperties(uint32_t gid) const;

    void draw(Renderer& renderer, const VisitState& state) override;

private:
    struct CachedQuad {
        Texture2D* texture;  // held in _textures
        Rect textureRect;
        Vec2 corners[4];  // layer space, where the texture's bottom-left, bottom-right, top-right, top-left land
    };
    struct Row {
        std::vector<CachedQuad> quads;
        bool dirty = true;
    };

    TMXLayer() = default;
    void rebuildRow(int row);
    void loadTextures(const TileTextureLoader& loader);
    Texture2D* textureFor(const TMXTilesetInfo& tileset, uint32_t gid) const;
    // The cell a point in tile units names; false outside the layer (NaN included).
    bool cellOf(const Vec2& tile, int& column, int& row) const;

    std::string _layerName;
    int _width = 0, _height = 0;
    Size _tileSize;
    float _layerOpacity = 1;
    ValueMap _properties;
    std::vector<uint32_t> _gids;
    std::vector<uint8_t> _flips;
    std::shared_ptr<const TMXMapInfo> _map;
    // By image name, the pictures this layer's tiles use (a collection tile has its own).
    std::unordered_map<std::string, RefPtr<Texture2D>> _textures;
    std::vector<Row> _rows;
};

}  // namespace engine
