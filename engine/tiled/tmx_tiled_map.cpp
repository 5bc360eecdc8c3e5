/*
 * Turns Tiled map data into a scene node. Both factories parse first, then move the result into
 * initWithInfo, which adds the layers as children and collects the object groups. A failure at
 * either stage goes through one helper that logs it and gives null. The texture loader is shared
 * by the whole process and read while layers are built, so it has to be set before a map is
 * created.
 */
#include "engine/tiled/tmx_tiled_map.hpp"

#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"

namespace engine {

namespace {
// A function-local static is constructed on first use, so a loader can be set even during static
// initialization elsewhere.
TileTextureLoader& loaderSlot() {
    static TileTextureLoader loader;
    return loader;
}

RefPtr<Texture2D> loadFromTextureCache(const std::string& imageName) {
    return TextureCache::getInstance().addImage(imageName);
}

RefPtr<TMXTiledMap> reportFailure(const std::string& file, const std::string& reason, std::string* error) {
    logf(LogLevel::ERROR, "tiled map %s: %s", file.c_str(), reason.c_str());
    // Written only on failure; success leaves the caller's string as it was.
    if (error) *error = reason;
    return nullptr;
}
}  // namespace

void TMXTiledMap::setTextureLoader(TileTextureLoader loader) { loaderSlot() = std::move(loader); }
const TileTextureLoader& TMXTiledMap::getTextureLoader() { return loaderSlot(); }

RefPtr<TMXTiledMap> TMXTiledMap::create(const std::string& file, std::string* error) {
    TMXParseResult parsed = parseTMXFile(file);
    if (!parsed.map) return reportFailure(file, parsed.error, error);
    RefPtr<TMXTiledMap> map(new TMXTiledMap());
    if (!map->initWithInfo(std::move(*parsed.map))) return reportFailure(file, "cannot build its layers", error);
    return map;
}

RefPtr<TMXTiledMap> TMXTiledMap::createWithXML(std::string_view xml, const std::string& directory, std::string* error) {
    TMXParseResult parsed = parseTMX(xml, directory);
    if (!parsed.map) return reportFailure("(text)", parsed.error, error);
    RefPtr<TMXTiledMap> map(new TMXTiledMap());
    if (!map->initWithInfo(std::move(*parsed.map))) return reportFailure("(text)", "cannot build its layers", error);
    return map;
}

bool TMXTiledMap::initWithInfo(TMXMapInfo&& info) {
    // After this move `info` is spent, so everything below reads `_info`.
    _info = std::make_shared<const TMXMapInfo>(std::move(info));
    // For example, 20 x 15 tiles of 32 x 32 pixels give 640 x 480.
    setContentSize(Size(_info->mapSize.width * _info->tileSize.width, _info->mapSize.height * _info->tileSize.height));
    int z = 0;
    for (const TMXLayerInfo& li : _info->layers) {
        RefPtr<TMXLayer> layer = TMXLayer::create(li, _info, loaderSlot() ? loaderSlot() : loadFromTextureCache);
        // One failed layer fails the whole map; the factory's RefPtr then drops the partly built
        // node.
        if (!layer) return false;
        addChild(layer, z++, li.name);
    }
    for (const TMXObjectGroupInfo& gi : _info->objectGroups) _objectGroups.push_back(TMXObjectGroup::create(gi));
    return true;
}

Value TMXTiledMap::getProperty(const std::string& name) const {
    auto it = _info->properties.find(name);
    return it == _info->properties.end() ? Value() : it->second;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    // Children can be other kinds of node, hence the cast; with duplicate names the first match
    // wins.
    for (const RefPtr<Node>& child : getChildren())
        if (auto* layer = dynamic_cast<TMXLayer*>(child.get()); layer && layer->getLayerName() == name) return layer;
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const {
    for (const auto& g : _objectGroups)
        if (g->getGroupName() == name) return g.get();
    return nullptr;
}

Value TMXTiledMap::getPropertiesForGID(uint32_t gid) const {
    // Callers may pass a gid with its flip bits still set: 0x80000005 is looked up as 5.
    const ValueMap* props = _info->propertiesForGid(gid & ~TMX_FLIP_MASK);
    return props ? Value(*props) : Value();
}

}  // namespace engine
