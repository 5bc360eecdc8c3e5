/*
 * Keeps one tile layer's grid and draws it as textured quads through a cache held per row. create
 * copies the tiles and loads the pictures they use; setTileGID changes a cell and marks its row
 * dirty, and draw rebuilds dirty rows before sending their quads. Tiles and flips live in two
 * arrays sharing the index row * width + column. Pictures are loaded only in create, so a tile set
 * later draws only when its picture is already held.
 */
#include "engine/tiled/tmx_layer.hpp"

#include <cmath>

#include "engine/render/renderer.hpp"

namespace engine {

RefPtr<TMXLayer> TMXLayer::create(const TMXLayerInfo& info, std::shared_ptr<const TMXMapInfo> map,
                                  const TileTextureLoader& loader) {
    // The sides are widened to size_t before multiplying, so the product cannot overflow int. The
    // flips must be as long as the gids, as both are read at one index.
    if (!map || info.width <= 0 || info.height <= 0 || info.gids.size() != size_t(info.width) * size_t(info.height))
        return nullptr;
    RefPtr<TMXLayer> layer(new TMXLayer());
    layer->_layerName = info.name;
    layer->setName(info.name);
    layer->_width = info.width;
    layer->_height = info.height;
    layer->_tileSize = map->tileSize;
    layer->_layerOpacity = info.opacity;
    layer->_properties = info.properties;
    layer->_gids = info.gids;
    layer->_flips = info.flips;
    // Moved only after tileSize was read from it, and before loadTextures, which finds tilesets
    // through _map.
    layer->_map = std::move(map);
    // New rows start dirty, so the first draw builds their quads.
    layer->_rows.resize(size_t(info.height));
    layer->loadTextures(loader);
    layer->setContentSize(
        Size(float(info.width) * layer->_tileSize.width, float(info.height) * layer->_tileSize.height));
    layer->setPosition(info.offset);
    layer->setVisible(info.visible);
    return layer;
}

void TMXLayer::loadTextures(const TileTextureLoader& loader) {
    if (!loader) return;
    // Only the pictures this layer's tiles use load, each once.
    uint32_t last = 0;
    for (uint32_t gid : _gids) {
        // Skips runs of one gid without a lookup; starting at 0 also passes over leading empty
        // cells.
        if (gid == last) continue;
        last = gid;
        const TMXTilesetInfo* ts = _map->tilesetForGid(gid);
        if (!ts) continue;
        const std::string& image = ts->imageForGid(gid);
        // An empty result is stored too, so a picture that failed to load is not asked for again.
        if (!image.empty() && !_textures.count(image)) _textures[image] = loader(image);
    }
}

Texture2D* TMXLayer::textureFor(const TMXTilesetInfo& tileset, uint32_t gid) const {
    auto it = _textures.find(tileset.imageForGid(gid));
    // Null covers both a picture never loaded and one that failed; _textures keeps ownership of
    // the result.
    return it == _textures.end() ? nullptr : it->second.get();
}

Value TMXLayer::getProperty(const std::string& name) const {
    auto it = _properties.find(name);
    return it == _properties.end() ? Value() : it->second;
}

uint32_t TMXLayer::getTileGIDAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= _width || row >= _height) return 0;
    return _gids[size_t(row) * size_t(_width) + size_t(column)];
}

bool TMXLayer::cellOf(const Vec2& tile, int& column, int& row) const {
    float c = std::floor(tile.x), r = std::floor(tile.y);
    // Tested as floats before converting, since turning NaN or a huge value into int is undefined.
    // Flooring makes -0.5 fall outside, not into cell 0.
    if (!(c >= 0 && r >= 0 && c < float(_width) && r < float(_height))) return false;
    column = int(c);
    row = int(r);
    return true;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tile) const {
    int column, row;
    return cellOf(tile, column, row) ? getTileGIDAt(column, row) : 0;
}

void TMXLayer::removeTileAt(const Vec2& tile) {
    int column, row;
    if (cellOf(tile, column, row)) removeTileAt(column, row);
}

uint32_t TMXLayer::getTileFlagsAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= _width || row >= _height) return 0;
    // The flips are stored as the gid's top four bits moved down by 28; this moves them back.
    return uint32_t(_flips[size_t(row) * size_t(_width) + size_t(column)]) << 28;
}

void TMXLayer::setTileGID(uint32_t gid, int column, int row) {
    if (column < 0 || row < 0 || column >= _width || row >= _height) return;
    gid &= ~TMX_FLIP_MASK;
    // A gid that no tileset holds leaves the cell as it was, while 0 passes and empties it.
    if (gid != 0 && !_map->tilesetForGid(gid)) return;
    size_t k = size_t(row) * size_t(_width) + size_t(column);
    _gids[k] = gid;
    // A newly set tile is unflipped, even when the gid passed in carried flip bits.
    _flips[k] = 0;
    _rows[size_t(row)].dirty = true;
}

void TMXLayer::removeTileAt(int column, int row) { setTileGID(0, column, row); }

Value TMXLayer::getTileProperties(uint32_t gid) const {
    const ValueMap* props = _map->propertiesForGid(gid);
    return props ? Value(*props) : Value();
}

void TMXLayer::rebuildRow(int row) {
    Row& r = _rows[size_t(row)];
    r.quads.clear();
    // Row 0 is the top one while y grows upward: in a layer 3 rows high with 16-high tiles, row 0
    // starts at 32 and row 2 at 0.
    float bottom = float(_height - 1 - row) * _tileSize.height;
    for (int col = 0; col < _width; ++col) {
        size_t k = size_t(row) * size_t(_width) + size_t(col);
        uint32_t gid = _gids[k];
        const TMXTilesetInfo* ts = _map->tilesetForGid(gid);
        Texture2D* texture = ts ? textureFor(*ts, gid) : nullptr;
        if (!texture) continue;
        Rect rect = ts->rectForGid(gid);
        // A collection tile whose size the file leaves out is its whole picture.
        if (rect.size.width <= 0 || rect.size.height <= 0) rect = Rect(Vec2(), texture->getContentSize());
        // Tiles of any size grow up and right from the cell's bottom-left, as in the editor.
        Vec2 o(float(col) * _tileSize.width + ts->tileOffset.x, bottom + ts->tileOffset.y);
        uint32_t flags = uint32_t(_flips[k]) << 28;
        // A diagonal flip turns the tile, so a tall tile lies wide.
        bool turned = flags & TMX_FLIPPED_DIAGONALLY;
        float w = turned ? rect.size.height : rect.size.width, h = turned ? rect.size.width : rect.size.height;
        CachedQuad q{texture, rect, {}};
        // Flips go into where each texture corner lands: the diagonal swaps x and y (in the editor's
        // y-down tile space) before the horizontal and vertical flips, as the editor applies them.
        static constexpr float CORNER_U[4] = {0, 1, 1, 0}, CORNER_V[4] = {1, 1, 0, 0};  // y-down
        // With a horizontal flip alone, corner 0 goes from u = 0 to u = 1, so the texture's
        // bottom-left lands at the tile's bottom-right.
        for (int i = 0; i < 4; ++i) {
            float u = CORNER_U[i], v = CORNER_V[i];
            if (turned) std::swap(u, v);
            if (flags & TMX_FLIPPED_HORIZONTALLY) u = 1 - u;
            if (flags & TMX_FLIPPED_VERTICALLY) v = 1 - v;
            q.corners[i] = o + Vec2(u * w, (1 - v) * h);
        }
        r.quads.push_back(q);
    }
    r.dirty = false;
}

void TMXLayer::draw(Renderer& renderer, const VisitState& state) {
    Color4B color(state.color, unitToByte(state.opacity * _layerOpacity));
    for (int row = 0; row < _height; ++row) {
        if (_rows[size_t(row)].dirty) rebuildRow(row);
        // Rows are sent top to bottom, so tall tiles of a lower row come after the row above them.
        for (const CachedQuad& q : _rows[size_t(row)].quads) {
            QuadCommand cmd;
            cmd.texture = q.texture;
            cmd.textureRect = q.textureRect;
            // The cache holds layer space and the transform is applied here, so moving the layer
            // needs no rebuild.
            for (int i = 0; i < 4; ++i) cmd.vertices[i] = state.transform.apply(q.corners[i]);
            cmd.color = color;
            cmd.node = this;
            renderer.drawQuad(cmd);
        }
    }
}

}  // namespace engine
