#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/base/value.hpp"

namespace engine {

// Tiled stores flips in the top bits of a gid; they are masked off the gids we deliver.
constexpr uint32_t TMX_FLIPPED_HORIZONTALLY = 0x80000000u;
constexpr uint32_t TMX_FLIPPED_VERTICALLY = 0x40000000u;
constexpr uint32_t TMX_FLIPPED_DIAGONALLY = 0x20000000u;
constexpr uint32_t TMX_ROTATED_HEXAGONAL = 0x10000000u;
constexpr uint32_t TMX_FLIP_MASK = 0xF0000000u;

// One tile of an image-collection tileset: its own picture, or a part of it.
struct TMXTileImage {
    std::string source;  // resolved like the tileset's image; may be empty (the tile draws nothing)
    Rect rect;           // in the picture, top-left origin; a zero size means the whole picture
};

struct TMXTilesetInfo {
    std::string name;
    std::string source;  // the resolved ".tsx" name of an external tileset; empty when embedded
    uint32_t firstGid = 1;
    uint32_t tileCount = 0;
    int columns = 0;
    Size tileSize;
    int spacing = 0, margin = 0;
    Vec2 tileOffset;          // x right, y up
    std::string imageSource;  // resolved through the search paths, e.g. "Maps/tiles.png"; may be empty
    Size imageSize;           // as written in the file; 0 when not given
    std::unordered_map<uint32_t, ValueMap> tileProperties;  // keyed by local tile id
    // An image collection has no grid: its tiles are the listed ids (gaps allowed), each with its own
    // picture and size. Then `tileCount` is the number of tiles and `tileSize` the largest one.
    bool collection = false;
    std::unordered_map<uint32_t, TMXTileImage> tileImages;  // keyed by local tile id; collections only

    bool containsGid(uint32_t gid) const;
    // Pixel rectangle of a tile in its image, top-left origin (for a collection tile, as written).
    Rect rectForGid(uint32_t gid) const;
    // The picture a tile is drawn from: the tileset's image, or a collection tile's own.
    const std::string& imageForGid(uint32_t gid) const;
};

struct TMXLayerInfo {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint32_t> gids;  // row-major from the top row, flips masked off
    std::vector<uint8_t> flips;  // the masked top bits (>> 28) per tile
    float opacity = 1;
    bool visible = true;
    Vec2 offset;  // x right, y up
    ValueMap properties;
};

struct TMXObjectGroupInfo {
    std::string name;
    Vec2 offset;  // x right, y up
    ValueMap properties;
    ValueVector objects;  // each a ValueMap, coordinates as described on TMXMapInfo
};

// A parsed orthogonal Tiled map.
// Object coordinates: origin at the bottom-left of the map, y up; "x" and "y" at the object's bottom-left
// corner (before any rotation); "width" and "height" in pixels; "points" / "polylinePoints" offsets from
// the object, y down as Tiled writes them. "rotation" (degrees clockwise about the point Tiled rotates
// round: the top-left corner, the bottom-left for tile objects) is there when the object is turned.
// "shape" names objects that are not plain rectangles or tiles: "ellipse", "point", "polygon",
// "polyline" or "text" (a text object also has "text"). An object made from a template (".tx") carries
// the template's fields and properties under its own. Every custom property is kept as a string.
struct TMXMapInfo {
    Size mapSize;   // in tiles
    Size tileSize;  // in pixels
    ValueMap properties;
    std::vector<std::shared_ptr<const TMXTilesetInfo>> tilesets;  // by ascending first gid
    std::vector<TMXLayerInfo> layers;                             // in file order
    std::vector<TMXObjectGroupInfo> objectGroups;

    // The tileset holding a gid, or null.
    const TMXTilesetInfo* tilesetForGid(uint32_t gid) const;
    // The tile's own properties, or null.
    const ValueMap* propertiesForGid(uint32_t gid) const;
};

struct TMXParseResult {
    std::optional<TMXMapInfo> map;
    std::string error;  // why there is no map
};

// `file` goes through FileUtils; tilesets and images named by the map resolve beside it.
TMXParseResult parseTMXFile(const std::string& file);
// `directory` ("" or ending in '/') is where names from the map resolve.
TMXParseResult parseTMX(std::string_view xml, const std::string& directory);

}  // namespace engine
