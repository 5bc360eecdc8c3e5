/*
 * Reads TMX map XML into a TMXMapInfo and answers gid lookups on it. A Parser serves one map:
 * readMap checks the header, readChildren walks tilesets, layers, object groups and nested groups
 * in document order, and only then are the tilesets sorted and the layers' gids checked against
 * them. A step that fails records its reason through fail and returns false or null up the chain,
 * so no half-read map gets out. Offsets and object positions are converted from the file's y-down
 * to y-up on the way.
 */
#include "engine/tiled/tmx_map_info.hpp"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "engine/assets/file_utils.hpp"
#include "engine/base/base64.hpp"
#include "engine/base/inflate.hpp"

namespace engine {

namespace {

// Bounds on what a map may ask us to allocate; real levels are far below them.
constexpr int MAX_SIDE = 16384;
// Limits the area beyond what MAX_SIDE allows: a map 16384 wide may be at most 256 high, and the
// largest square is 2048 by 2048.
constexpr int64_t MAX_TILES = int64_t(1) << 22;
// Compressed layers are tiny in the file, so the sum over all layers is bounded as well.
constexpr int64_t MAX_TOTAL_TILES = int64_t(1) << 23;
// Also the upper limit for a tileset's spacing and margin.
constexpr int MAX_TILE_PIXELS = 4096;
// Tile ids must lie below this, which makes the later casts to uint32_t exact.
constexpr uint32_t MAX_TILESET_TILES = 1u << 20;
// Counted for each object group, not for the whole map.
constexpr size_t MAX_OBJECTS = 100000;
// Counted for each polygon or polyline.
constexpr size_t MAX_POINTS = 10000;
constexpr int MAX_TILESETS = 256;
// Bounds the recursion of readChildren, and with it the stack a nested file can use.
constexpr int MAX_GROUP_DEPTH = 32;

using tinyxml2::XMLElement;

struct Failure {
    std::string reason;
};

// Keeps the slash so that a name can be appended directly: "Maps/a.tmx" gives "Maps/", and "a.tmx"
// gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A missing attribute and an empty one read alike; callers that must tell them apart ask Attribute
// themselves.
std::string attr(const XMLElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? std::string(v) : std::string();
}

// Whole-text integer; false when missing or malformed.
bool readInt(const XMLElement* e, const char* name, int64_t& out) {
    const char* v = e->Attribute(name);
    if (!v) return false;
    const char* end = v + std::strlen(v);
    auto [p, ec] = std::from_chars(v, end, out);
    // Requiring the end of the text refuses "12px". The number may already have been written to
    // `out` by then, so callers must not use it after false.
    return ec == std::errc() && p == end;
}

int intAttr(const XMLElement* e, const char* name, int fallback) {
    int64_t v;
    if (!readInt(e, name, v)) return fallback;
    // Clamped to plus or minus 16384 * 4096 = 67108864, which fits an int, so the cast keeps the
    // value.
    return static_cast<int>(
        std::clamp<int64_t>(v, -MAX_SIDE * int64_t(MAX_TILE_PIXELS), MAX_SIDE * int64_t(MAX_TILE_PIXELS)));
}

float floatAttr(const XMLElement* e, const char* name, float fallback) {
    const char* v = e->Attribute(name);
    if (!v) return fallback;
    float f = saturateToFloat(parseLeadingNumber(v));
    // A result that is not finite becomes the fallback. Two finite floats can still add up to
    // infinity, which is why sums of offsets and positions are tested again where they are made.
    return std::isfinite(f) ? f : fallback;
}

void readProperties(const XMLElement* owner, ValueMap& into) {
    const XMLElement* props = owner->FirstChildElement("properties");
    if (!props) return;
    for (const XMLElement* p = props->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
        const char* name = p->Attribute("name");
        if (!name) continue;
        const char* value = p->Attribute("value");
        // Multi-line values are written as the element's text.
        if (!value) value = p->GetText();
        // Values stay text whatever type the file declares. An entry already in `into` is
        // overwritten, which readObject uses to lay an object's properties over its template's.
        into[name] = std::string(value ? value : "");
    }
}

class Parser {
public:
    // The directory is empty or ends in a slash, because names are appended to it as it is.
    explicit Parser(std::string directory) : _dir(std::move(directory)) {}

    std::optional<TMXMapInfo> parse(std::string_view xml, std::string& error) {
        tinyxml2::XMLDocument doc;
        if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
            error = std::string("malformed XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : "");
            return std::nullopt;
        }
        const XMLElement* root = doc.RootElement();
        if (!root || std::strcmp(root->Name(), "map") != 0) {
            error = "no <map> element";
            return std::nullopt;
        }
        // The map is filled with copies of the document's strings, so it can outlive `doc`.
        TMXMapInfo map;
        if (!readMap(root, map)) {
            error = _error;
            return std::nullopt;
        }
        return map;
    }

private:
    bool fail(std::string reason) {
        // The first reason is kept, since the innermost step fails first and knows most. Returning
        // false lets callers write `return fail(...)`.
        if (_error.empty()) _error = std::move(reason);
        return false;
    }

    // A name written in a map, resolved beside the file that wrote it. The editor writes "../" to reach
    // a sibling folder, which is allowed as long as the result stays inside the content tree.
    bool resolveName(const std::string& name, const std::string& dir, std::string& out) {
        std::string joined = dir + name;
        // Refuses absolute names, backslashes and NUL bytes. The view is given its length of 2
        // because a plain literal would end at the NUL.
        if (name.empty() || name[0] == '/' || joined.find_first_of(std::string_view("\\\0", 2)) != std::string::npos)
            return fail("refused file name \"" + name + "\"");
        // The parts are views into `joined`, which must stay unchanged until the result is built.
        std::vector<std::string_view> parts;
        std::string_view rest(joined);
        while (!rest.empty()) {
            size_t slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                // A ".." with no folder left to drop would climb above the root. From "Maps/",
                // "../Tiles/a.png" becomes "Tiles/a.png", while "../../a.png" is refused here.
                if (parts.empty()) return fail("refused file name \"" + name + "\"");
                parts.pop_back();
            } else {
                parts.push_back(part);
            }
        }
        // A map opened by an absolute path keeps it.
        out = dir.empty() || dir[0] != '/' ? "" : "/";
        // The length of the kept prefix: no separator is added right after it, and the last check
        // looks only at what follows it.
        size_t root = out.size();
        for (std::string_view part : parts) {
            if (out.size() > root) out += '/';
            out += part;
        }
        if (!FileUtils::isSafeRelativeName(std::string_view(out).substr(root)))
            return fail("refused file name \"" + name + "\"");
        return true;
    }

    bool readMap(const XMLElement* root, TMXMapInfo& map) {
        std::string orientation = attr(root, "orientation");
        // A map that names no orientation is taken as orthogonal.
        if (!orientation.empty() && orientation != "orthogonal")
            return fail("orientation \"" + orientation + "\" is not supported");
        if (attr(root, "infinite") == "1") return fail("infinite maps are not supported");
        int64_t w, h, tw, th;
        if (!readInt(root, "width", w) || !readInt(root, "height", h)) return fail("map width or height missing");
        if (!readInt(root, "tilewidth", tw) || !readInt(root, "tileheight", th)) return fail("tile size missing");
        if (w <= 0 || h <= 0) return fail("map size must be positive");
        if (tw <= 0 || th <= 0) return fail("tile size must be positive");
        // The sides are tested before the product, so w * h is computed only for small values and
        // cannot overflow.
        if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_TILES) return fail("map size too large");
        if (tw > MAX_TILE_PIXELS || th > MAX_TILE_PIXELS) return fail("tile size too large");
        map.mapSize = Size(float(w), float(h));
        map.tileSize = Size(float(tw), float(th));
        // Must be set before the children are read, because readObject measures y up from the
        // map's bottom with it.
        _mapPixelHeight = float(h * th);
        // Lets templates look up the tilesets read so far; the pointer is to the caller's map and
        // holds only while that map lives.
        _map = &map;
        readProperties(root, map.properties);
        if (!readChildren(root, map, Inherited{}, 0)) return false;
        // tilesetForGid searches from the end and relies on rising first gids. The stable sort
        // keeps tilesets with equal first gids in file order.
        std::stable_sort(map.tilesets.begin(), map.tilesets.end(),
                         [](const auto& a, const auto& b) { return a->firstGid < b->firstGid; });
        // Has to follow the sort, as the lookup depends on it. Gid 0 is an empty cell and needs no
        // tileset.
        for (const TMXLayerInfo& layer : map.layers)
            for (uint32_t gid : layer.gids)
                if (gid != 0 && !map.tilesetForGid(gid))
                    return fail("layer \"" + layer.name + "\" uses gid " + std::to_string(gid) +
                                " beyond every tileset");
        return true;
    }

    // What a layer group passes on to the layers inside it.
    struct Inherited {
        Vec2 offset;
        float opacity = 1;
        bool visible = true;
    };

    // Layers inside groups are read as if the groups were not there, so they are found by name alike.
    bool readChildren(const XMLElement* parent, TMXMapInfo& map, const Inherited& inherited, int depth) {
        for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
            std::string kind = e->Name();
            // Tilesets count only directly under the map; one inside a group is passed over.
            if (kind == "tileset" && depth == 0) {
                if (map.tilesets.size() >= MAX_TILESETS) return fail("too many tilesets");
                auto ts = readTileset(e);
                if (!ts) return false;
                map.tilesets.push_back(std::move(ts));
            } else if (kind == "layer") {
                TMXLayerInfo layer;
                if (!readLayer(e, layer)) return false;
                layer.offset += inherited.offset;
                layer.opacity *= inherited.opacity;
                layer.visible = layer.visible && inherited.visible;
                map.layers.push_back(std::move(layer));
            } else if (kind == "objectgroup") {
                TMXObjectGroupInfo group;
                // The group's offset goes in up front because readObject adds it into each
                // object's position. Inherited opacity and visibility are not applied to objects.
                if (!readObjectGroup(e, group, inherited.offset)) return false;
                map.objectGroups.push_back(std::move(group));
            } else if (kind == "group") {
                // Depth starts at 0 under the map, so 32 nested groups are read and the 33rd is
                // refused.
                if (depth >= MAX_GROUP_DEPTH) return fail("layer groups nested too deeply");
                // Works on a copy, so what this group adds does not reach the siblings after it.
                Inherited inner = inherited;
                inner.offset += Vec2(floatAttr(e, "offsetx", 0), -floatAttr(e, "offsety", 0));
                inner.opacity *= std::clamp(floatAttr(e, "opacity", 1), 0.0f, 1.0f);
                inner.visible = inner.visible && attr(e, "visible") != "0";
                if (!std::isfinite(inner.offset.x) || !std::isfinite(inner.offset.y))
                    return fail("layer group offset out of range");
                if (!readChildren(e, map, inner, depth + 1)) return false;
            }
            // Image layers and editor data are not used.
        }
        return true;
    }

    // A file named by the map (tileset, template), parsed into `doc`; its root must be `root`.
    const XMLElement* loadXML(const std::string& path, const char* root, tinyxml2::XMLDocument& doc) {
        auto text = FileUtils::getInstance().getDataFromFile(path);
        if (!text) {
            fail(std::string(root) + " file \"" + path + "\" not found");
            return nullptr;
        }
        if (doc.Parse(reinterpret_cast<const char*>(text->data()), text->size()) != tinyxml2::XML_SUCCESS ||
            !doc.RootElement() || std::strcmp(doc.RootElement()->Name(), root) != 0) {
            fail(std::string(root) + " file \"" + path + "\" is not a " + root);
            return nullptr;
        }
        // The element belongs to `doc`, so the caller must keep that document alive while using
        // it.
        return doc.RootElement();
    }

    // The first gid comes from the map's own element; the rest comes from that element too, or
    // from the external file it names.
    std::shared_ptr<const TMXTilesetInfo> readTileset(const XMLElement* e) {
        auto ts = std::make_shared<TMXTilesetInfo>();
        int64_t first;
        // The upper bound keeps gids below the flip bits, which share the same 32-bit number in
        // layer data.
        if (!readInt(e, "firstgid", first) || first <= 0 || first >= int64_t(TMX_FLIP_MASK >> 4)) {
            fail("tileset first gid missing or invalid");
            return nullptr;
        }
        ts->firstGid = uint32_t(first);
        std::string dir = _dir;
        // Declared out here because `def` may point into it until readTilesetBody is done.
        tinyxml2::XMLDocument external;
        const XMLElement* def = e;
        if (const char* source = e->Attribute("source")) {
            // The resolved name is stored in the tileset, and mapTemplateTileset later compares
            // against it.
            if (!resolveName(source, _dir, ts->source)) return nullptr;
            def = loadXML(ts->source, "tileset", external);
            if (!def) return nullptr;
            // Pictures named in an external tileset are relative to that file, not to the map.
            dir = directoryOf(ts->source);
        }
        if (!readTilesetBody(def, dir, *ts)) return nullptr;
        return ts;
    }

    bool readImage(const XMLElement* image, const std::string& dir, std::string& source, Size& size) {
        // An image without a source is accepted and leaves the name empty; only a refused name
        // fails.
        if (const char* name = image->Attribute("source"))
            if (!resolveName(name, dir, source)) return false;
        // A missing size becomes 0, which countGrid takes as room for no tiles.
        int iw = std::clamp(intAttr(image, "width", 0), 0, MAX_SIDE * 4);
        int ih = std::clamp(intAttr(image, "height", 0), 0, MAX_SIDE * 4);
        size = Size(float(iw), float(ih));
        return true;
    }

    bool readTilesetBody(const XMLElement* def, const std::string& dir, TMXTilesetInfo& ts) {
        ts.name = attr(def, "name");
        int64_t tw, th;
        if (!readInt(def, "tilewidth", tw) || !readInt(def, "tileheight", th) || tw <= 0 || th <= 0 ||
            tw > MAX_TILE_PIXELS || th > MAX_TILE_PIXELS)
            return fail("tileset \"" + ts.name + "\" has no valid tile size");
        ts.tileSize = Size(float(tw), float(th));
        // Spacing cannot be negative and the tile size is positive, so the division in countGrid
        // never meets zero.
        ts.spacing = std::clamp(intAttr(def, "spacing", 0), 0, MAX_TILE_PIXELS);
        ts.margin = std::clamp(intAttr(def, "margin", 0), 0, MAX_TILE_PIXELS);
        if (const XMLElement* off = def->FirstChildElement("tileoffset"))
            ts.tileOffset = Vec2(floatAttr(off, "x", 0), -floatAttr(off, "y", 0));
        const XMLElement* image = def->FirstChildElement("image");
        if (image && !readImage(image, dir, ts.imageSource, ts.imageSize)) return false;
        // Without a tileset picture, tiles that bring their own make an image collection.
        for (const XMLElement* t = def->FirstChildElement("tile"); t && !image; t = t->NextSiblingElement("tile"))
            ts.collection = ts.collection || t->FirstChildElement("image");
        // Whether this is a collection must be settled before readTiles, which records tile
        // pictures only for collections.
        uint32_t highestId = 0;
        bool anyTile = false;
        if (!readTiles(def, dir, ts, highestId, anyTile)) return false;
        if (ts.collection) {
            ts.tileCount = uint32_t(ts.tileImages.size());
            // Ids in a collection may have gaps, so the highest id, not the count, decides the
            // last gid.
            if (uint64_t(ts.firstGid) + highestId >= (TMX_FLIP_MASK >> 4))
                return fail("tileset \"" + ts.name + "\" gids overflow");
            return true;
        }
        // Ids start at 0, so the listed tiles span the highest id plus one: ids 0, 2 and 5 make 6.
        return countGrid(def, ts, anyTile ? int64_t(highestId) + 1 : 0);
    }

    bool readTiles(const XMLElement* def, const std::string& dir, TMXTilesetInfo& ts, uint32_t& highestId,
                   bool& anyTile) {
        for (const XMLElement* t = def->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
            int64_t id;
            if (!readInt(t, "id", id) || id < 0 || id >= MAX_TILESET_TILES)
                return fail("tileset \"" + ts.name + "\" has a tile with an invalid id");
            ValueMap props;
            readProperties(t, props);
            // Stored only when there are some, so propertiesForGid answers null for a tile without
            // properties.
            if (!props.empty()) ts.tileProperties[uint32_t(id)] = std::move(props);
            highestId = std::max(highestId, uint32_t(id));
            anyTile = true;
            if (!ts.collection) continue;
            // Creates the entry even when the tile has no image; its gid then exists, with an
            // empty picture name.
            TMXTileImage& tile = ts.tileImages[uint32_t(id)];
            Size size;
            if (const XMLElement* image = t->FirstChildElement("image"))
                if (!readImage(image, dir, tile.source, size)) return false;
            // A part of the picture when the tile says so, else all of it.
            auto side = [&](const char* name, float whole) {
                return float(std::clamp(intAttr(t, name, int(whole)), 0, MAX_SIDE * 4));
            };
            tile.rect = Rect(side("x", 0), side("y", 0), side("width", size.width), side("height", size.height));
        }
        return true;
    }

    // A grid tileset: tile count and columns as written, else as many as the picture holds.
    bool countGrid(const XMLElement* def, TMXTilesetInfo& ts, int64_t listed) {
        int64_t count = 0, columns = 0;
        bool hasCount = readInt(def, "tilecount", count);
        bool hasColumns = readInt(def, "columns", columns);
        auto fits = [&](float image, float tile) {
            // The last tile has no spacing after it, so one spacing is added before dividing. With
            // tile 32, spacing 2 and margin 1, a picture 136 wide gives (136 - 2 + 2) / 34 = 4.
            return image > ts.margin ? int((image - 2 * ts.margin + ts.spacing) / (tile + ts.spacing)) : 0;
        };
        if (!hasColumns || columns <= 0) columns = fits(ts.imageSize.width, ts.tileSize.width);
        if (!hasCount) count = int64_t(columns) * fits(ts.imageSize.height, ts.tileSize.height);
        // Without a picture or a count, the listed tiles are the tiles.
        if (count <= 0) count = listed;
        // Checked while still 64-bit, so the casts below cannot change the numbers.
        if (count < 0 || count > MAX_TILESET_TILES || columns < 0 || columns > MAX_TILESET_TILES)
            return fail("tileset \"" + ts.name + "\" has an invalid tile count");
        ts.tileCount = uint32_t(count);
        ts.columns = int(columns);
        // The last gid is firstGid + tileCount - 1, so a sum equal to the limit still fits, which
        // is the same bound a collection has.
        if (uint64_t(ts.firstGid) + ts.tileCount > (TMX_FLIP_MASK >> 4))
            return fail("tileset \"" + ts.name + "\" gids overflow");
        return true;
    }

    bool readLayer(const XMLElement* e, TMXLayerInfo& layer) {
        layer.name = attr(e, "name");
        int64_t w, h;
        if (!readInt(e, "width", w) || !readInt(e, "height", h))
            return fail("layer \"" + layer.name + "\" has no size");
        if (w <= 0 || h <= 0) return fail("layer \"" + layer.name + "\" size must be positive");
        if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_TILES) return fail("layer \"" + layer.name + "\" too large");
        // Counted before any memory is reserved for the layer, so the total limit also bounds what
        // is allocated.
        _totalTiles += w * h;
        if (_totalTiles > MAX_TOTAL_TILES) return fail("layer \"" + layer.name + "\": too many tiles in all layers");
        layer.width = int(w);
        layer.height = int(h);
        layer.opacity = std::clamp(floatAttr(e, "opacity", 1), 0.0f, 1.0f);
        layer.visible = attr(e, "visible") != "0";
        layer.offset = Vec2(floatAttr(e, "offsetx", 0), -floatAttr(e, "offsety", 0));
        readProperties(e, layer.properties);
        const XMLElement* data = e->FirstChildElement("data");
        if (!data) return fail("layer \"" + layer.name + "\" has no data");
        if (data->FirstChildElement("chunk"))
            return fail("layer \"" + layer.name + "\": chunked data is not supported");
        size_t expected = size_t(w * h);
        // Each encoding appends whole 32-bit values here, flip bits included; the length check and
        // the split into gid and flips are then shared.
        std::vector<uint32_t> raw;
        raw.reserve(expected);
        std::string encoding = attr(data, "encoding");
        std::string compression = attr(data, "compression");
        std::string where = "layer \"" + layer.name + "\": ";
        if (encoding.empty()) {
            if (!compression.empty()) return fail(where + "compression without encoding");
            for (const XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
                // Tested before appending, so an overlong list stops at the expected size instead
                // of growing.
                if (raw.size() >= expected) return fail(where + "tile data length is not width x height");
                // A tile element without a gid is an empty cell.
                int64_t gid = 0;
                // Values up to 0xFFFFFFFF are valid because the flip bits occupy the top of the
                // number.
                if (t->Attribute("gid") && (!readInt(t, "gid", gid) || gid < 0 || gid > 0xFFFFFFFFll))
                    return fail(where + "invalid gid");
                raw.push_back(uint32_t(gid));
            }
        } else if (encoding == "csv") {
            if (!compression.empty()) return fail(where + "compressed CSV is not supported");
            const char* text = data->GetText();
            std::string_view s = text ? text : "";
            size_t i = 0;
            while (i < s.size()) {
                while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
                if (i >= s.size()) break;
                uint64_t v = 0;
                auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
                // A missing number, as in "1,,2", fails here because there are no digits to read.
                if (ec != std::errc() || v > 0xFFFFFFFFull) return fail(where + "invalid CSV tile data");
                if (raw.size() >= expected) return fail(where + "tile data length is not width x height");
                raw.push_back(uint32_t(v));
                i = size_t(p - s.data());
                while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
                if (i < s.size()) {
                    if (s[i] != ',') return fail(where + "invalid CSV tile data");
                    // A comma at the very end is accepted: "1,2," reads as two tiles.
                    ++i;
                }
            }
        } else if (encoding == "base64") {
            const char* text = data->GetText();
            auto bytes = base64Decode(text ? text : "");
            if (!bytes) return fail(where + "invalid base64 tile data");
            Bytes plain;
            if (compression.empty()) {
                plain = std::move(*bytes);
            } else if (compression == "zlib" || compression == "gzip") {
                // More than width x height tiles is refused while inflating.
                auto inflated = inflateBytes(bytes->data(), bytes->size(), expected * 4);
                if (!inflated) return fail(where + "corrupt or oversized compressed tile data");
                plain = std::move(*inflated);
            } else {
                return fail(where + "compression \"" + compression + "\" is not supported");
            }
            // Four bytes make a tile. Too few are caught here, and so are too many when the data
            // was not compressed.
            if (plain.size() != expected * 4) return fail(where + "tile data length is not width x height");
            for (size_t k = 0; k < expected; ++k) {
                const uint8_t* b = plain.data() + k * 4;
                // Little-endian whatever the host's order; the casts come first because shifting a
                // promoted int by 24 could reach its sign bit. Bytes 5, 0, 0, 128 give 0x80000005.
                raw.push_back(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
            }
        } else {
            return fail(where + "encoding \"" + encoding + "\" is not supported");
        }
        if (raw.size() != expected) return fail(where + "tile data length is not width x height");
        layer.gids.resize(expected);
        layer.flips.resize(expected);
        for (size_t k = 0; k < expected; ++k) {
            layer.gids[k] = raw[k] & ~TMX_FLIP_MASK;
            // Keeps the top four bits in one byte: 0x80000005 gives 8. TMXLayer shifts them up by
            // 28 again.
            layer.flips[k] = uint8_t(raw[k] >> 28);
        }
        return true;
    }

    bool readObjectGroup(const XMLElement* e, TMXObjectGroupInfo& group, const Vec2& inheritedOffset) {
        group.name = attr(e, "name");
        // The total offset including enclosing groups. It is already part of every object's x and
        // y, so adding it again would move them twice.
        group.offset = inheritedOffset + Vec2(floatAttr(e, "offsetx", 0), -floatAttr(e, "offsety", 0));
        readProperties(e, group.properties);
        for (const XMLElement* o = e->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
            if (group.objects.size() >= MAX_OBJECTS)
                return fail("object group \"" + group.name + "\" has too many objects");
            ValueMap obj;
            if (!readObject(o, group, obj)) return false;
            group.objects.emplace_back(std::move(obj));
        }
        return true;
    }

    // A template as this map uses it: its object, and how its tile's gid becomes one of this map.
    struct Template {
        // Owns what `object` points into. Being on the heap, the document stays in place when the
        // Template is moved into the map.
        std::unique_ptr<tinyxml2::XMLDocument> doc;
        const XMLElement* object = nullptr;
        int64_t gidShift = 0;
    };

    const Template* loadTemplate(const std::string& name) {
        std::string path;
        if (!resolveName(name, _dir, path)) return nullptr;
        // Looked up by resolved path, so different spellings of one file share an entry.
        if (auto it = _templates.find(path); it != _templates.end()) return &it->second;
        Template t;
        t.doc = std::make_unique<tinyxml2::XMLDocument>();
        const XMLElement* root = loadXML(path, "template", *t.doc);
        if (!root) return nullptr;
        t.object = root->FirstChildElement("object");
        if (!t.object) {
            fail("template file \"" + path + "\" has no object");
            return nullptr;
        }
        // Only a template with a tile needs a tileset; other shapes skip the mapping.
        if (t.object->Attribute("gid") && !mapTemplateTileset(root, path, t)) return nullptr;
        // The pointer stays good as more templates are added, because an unordered_map does not
        // move its elements when it grows.
        return &_templates.emplace(path, std::move(t)).first->second;
    }

    // A template's gid counts in its own tileset list; the map lists the same tileset file at its own gid.
    bool mapTemplateTileset(const XMLElement* root, const std::string& path, Template& t) {
        const XMLElement* ts = root->FirstChildElement("tileset");
        int64_t first;
        const char* source = ts ? ts->Attribute("source") : nullptr;
        if (!source || !readInt(ts, "firstgid", first))
            return fail("template file \"" + path + "\": its tile needs a tileset file (.tsx)");
        std::string resolved;
        // The tileset name is relative to the template's own folder, and both sides must be
        // resolved for the comparison to match.
        if (!resolveName(source, directoryOf(path), resolved)) return false;
        // Only tilesets already read are found, so they must stand before the object groups whose
        // templates use them.
        for (const auto& own : _map->tilesets) {
            if (own->source != resolved) continue;
            // Added later to the template's gid: with first gid 101 in the map and 1 in the
            // template, the shift is 100 and gid 5 becomes 105.
            t.gidShift = int64_t(own->firstGid) - first;
            return true;
        }
        return fail("template file \"" + path + "\" uses tileset \"" + resolved + "\", which the map does not list");
    }

    bool readObject(const XMLElement* o, const TMXObjectGroupInfo& group, ValueMap& obj) {
        // Stays null for an object without a template, and then every value comes from the object
        // itself.
        const XMLElement* base = nullptr;
        int64_t templateShift = 0;
        if (const char* name = o->Attribute("template")) {
            const Template* t = loadTemplate(name);
            if (!t) return false;
            base = t->object;
            templateShift = t->gidShift;
        }
        // The instance's own value wins over the template's.
        auto owner = [&](const char* name) { return o->Attribute(name) || !base || !base->Attribute(name) ? o : base; };
        // Custom properties first, so the built-in fields win over a property of the same name.
        if (base) readProperties(base, obj);
        readProperties(o, obj);
        obj["id"] = intAttr(o, "id", 0);
        obj["name"] = attr(owner("name"), "name");
        std::string type = attr(owner("type"), "type");
        // The type may be written under either attribute name, and "type" is preferred when it is
        // not empty.
        if (type.empty()) type = attr(owner("class"), "class");
        obj["type"] = type;
        // The position is read from the instance alone; the size may come from the template.
        float x = floatAttr(o, "x", 0), y = floatAttr(o, "y", 0);
        float w = floatAttr(owner("width"), "width", 0), h = floatAttr(owner("height"), "height", 0);
        const XMLElement* tile = owner("gid");
        if (tile->Attribute("gid")) {
            int64_t gid;
            // An instance's own gid already counts in the map's list, so only a gid taken from the
            // template is shifted.
            int64_t shift = tile == o ? 0 : templateShift;
            if (readInt(tile, "gid", gid) && gid > 0 && gid <= 0xFFFFFFFFll) {
                int64_t mapped = int64_t(uint32_t(gid) & ~TMX_FLIP_MASK) + shift;
                // The flip bits have been removed. A gid out of range after the shift is left out
                // of the object without failing the map.
                if (mapped > 0 && mapped < int64_t(TMX_FLIP_MASK)) obj["gid"] = int(mapped);
            }
        }
        if (const XMLElement* turn = owner("rotation"); turn->Attribute("rotation"))
            obj["rotation"] = floatAttr(turn, "rotation", 0);
        // Tile objects are anchored at their bottom-left already; others at their top-left.
        float bottom = tile->Attribute("gid") ? y : y + h;
        // In a map 320 pixels high, a rectangle at y = 32 with height 16 has its bottom at 48,
        // which becomes 272 before the group's offset.
        float left = x + group.offset.x, lower = _mapPixelHeight - bottom + group.offset.y;
        if (!std::isfinite(left) || !std::isfinite(lower))
            return fail("object group \"" + group.name + "\": object position out of range");
        obj["x"] = left;
        obj["y"] = lower;
        obj["width"] = w;
        obj["height"] = h;
        // The instance's shape replaces the template's as a whole; the two are never mixed.
        return readShape(base && !hasShape(o) ? base : o, obj, group.name);
    }

    // The list must cover the kinds readShape knows, or an instance's own shape of a kind left out
    // would lose to the template's.
    static bool hasShape(const XMLElement* o) {
        for (const char* kind : {"polygon", "polyline", "ellipse", "point", "text"})
            if (o->FirstChildElement(kind)) return true;
        return false;
    }

    // The first kind found wins, in the order polygon, polyline, text, then ellipse or point. A
    // plain rectangle gets no shape entry here.
    bool readShape(const XMLElement* o, ValueMap& obj, const std::string& group) {
        if (const XMLElement* poly = o->FirstChildElement("polygon")) {
            ValueVector pts;
            if (!readPoints(poly, pts, group)) return false;
            obj["points"] = std::move(pts);
            obj["shape"] = "polygon";
        } else if (const XMLElement* line = o->FirstChildElement("polyline")) {
            ValueVector pts;
            if (!readPoints(line, pts, group)) return false;
            obj["polylinePoints"] = std::move(pts);
            obj["shape"] = "polyline";
        } else if (const XMLElement* text = o->FirstChildElement("text")) {
            obj["shape"] = "text";
            obj["text"] = std::string(text->GetText() ? text->GetText() : "");
        } else {
            for (const char* kind : {"ellipse", "point"})
                if (o->FirstChildElement(kind)) obj["shape"] = kind;
        }
        return true;
    }

    bool readPoints(const XMLElement* e, ValueVector& out, const std::string& group) {
        // A missing or empty list is accepted and leaves the shape without points.
        std::string_view s = e->Attribute("points") ? e->Attribute("points") : "";
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && s[i] == ' ') ++i;
            if (i >= s.size()) break;
            size_t end = s.find(' ', i);
            if (end == std::string_view::npos) end = s.size();
            std::string_view pair = s.substr(i, end - i);
            size_t comma = pair.find(',');
            // Pairs are split at spaces, so "1, 2" breaks into "1," and "2", and the second fails
            // for want of a comma.
            if (comma == std::string_view::npos) return fail("object group \"" + group + "\": malformed points");
            if (out.size() >= MAX_POINTS) return fail("object group \"" + group + "\": too many points");
            float px = saturateToFloat(parseLeadingNumber(pair.substr(0, comma)));
            float py = saturateToFloat(parseLeadingNumber(pair.substr(comma + 1)));
            if (!std::isfinite(px) || !std::isfinite(py))
                return fail("object group \"" + group + "\": malformed points");
            // The numbers keep the file's sign: unlike offsets and object positions, y is not
            // turned upward here.
            out.emplace_back(ValueMap{{"x", px}, {"y", py}});
            i = end;
        }
        return true;
    }

    std::string _dir;
    std::string _error;
    float _mapPixelHeight = 0;
    // Runs over all layers of the map, nested ones included, and is never reset, so a Parser is
    // meant for a single parse.
    int64_t _totalTiles = 0;
    // Not owned; set by readMap and read by mapTemplateTileset while the children are being read.
    const TMXMapInfo* _map = nullptr;
    std::unordered_map<std::string, Template> _templates;  // by resolved name, each file read once
};

}  // namespace

bool TMXTilesetInfo::containsGid(uint32_t gid) const {
    // Must come before the subtraction, which is unsigned and would wrap to a huge id.
    if (gid < firstGid) return false;
    uint32_t id = gid - firstGid;
    return collection ? tileImages.count(id) != 0 : id < tileCount;
}

const std::string& TMXTilesetInfo::imageForGid(uint32_t gid) const {
    // Static so that the reference returned for an unknown tile stays valid.
    static const std::string NONE;
    if (!collection) return imageSource;
    auto it = tileImages.find(gid - firstGid);
    return it == tileImages.end() ? NONE : it->second.source;
}

Rect TMXTilesetInfo::rectForGid(uint32_t gid) const {
    uint32_t id = gid - firstGid;
    if (collection) {
        auto it = tileImages.find(id);
        return it == tileImages.end() ? Rect() : it->second.rect;
    }
    // A tileset may have 0 columns when neither the file nor the picture gives them; 1 avoids
    // dividing by zero.
    int cols = std::max(columns, 1);
    // With 4 columns, tile 32, spacing 2 and margin 1, id 5 is column 1 of row 1, so x and y are
    // both 1 + 34 = 35.
    float x = float(margin) + float(int(id % uint32_t(cols))) * (tileSize.width + float(spacing));
    float y = float(margin) + float(int(id / uint32_t(cols))) * (tileSize.height + float(spacing));
    return Rect(x, y, tileSize.width, tileSize.height);
}

const TMXTilesetInfo* TMXMapInfo::tilesetForGid(uint32_t gid) const {
    if (gid == 0) return nullptr;
    // The last tileset starting at or below the gid is the only candidate. With first gids 1 and
    // 101 and 50 tiles in the first, gid 60 gives null. The list must be sorted and the gid free
    // of flip bits.
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it)
        if (gid >= (*it)->firstGid) return (*it)->containsGid(gid) ? it->get() : nullptr;
    return nullptr;
}

const ValueMap* TMXMapInfo::propertiesForGid(uint32_t gid) const {
    const TMXTilesetInfo* ts = tilesetForGid(gid);
    if (!ts) return nullptr;
    // Properties are keyed by the id within the tileset, so the first gid is taken off.
    auto it = ts->tileProperties.find(gid - ts->firstGid);
    return it == ts->tileProperties.end() ? nullptr : &it->second;
}

TMXParseResult parseTMX(std::string_view xml, const std::string& directory) {
    TMXParseResult result;
    // A fresh Parser each time, so no error, tile total or template carries over from another map.
    result.map = Parser(directory).parse(xml, result.error);
    return result;
}

TMXParseResult parseTMXFile(const std::string& file) {
    TMXParseResult result;
    auto bytes = FileUtils::getInstance().getDataFromFile(file);
    if (!bytes) {
        result.error = "file not found";
        return result;
    }
    // Only a view of `bytes`, which stays alive until parsing has returned.
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return parseTMX(text, directoryOf(file));
}

}  // namespace engine
