/*
 * Keeps loaded textures in one map, so that repeated requests for a file share a texture. File
 * names are resolved to full paths before they become keys, while callers may also store textures
 * under keys of their own. Lookup and removal by key therefore try the text as given first and the
 * resolved path second. Failed loads are not stored, so the next request tries again.
 */
#include "engine/assets/texture_cache.hpp"

#include <memory>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"

namespace engine {

static std::unique_ptr<TextureCache> instance;

TextureCache& TextureCache::getInstance() {
    if (!instance) instance.reset(new TextureCache());
    return *instance;
}

void TextureCache::freeInstance() { instance.reset(); }

std::string TextureCache::keyFor(const std::string& fileName) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(fileName);
    // A name that does not resolve stands for itself, and addImage then tries to read it as given.
    return full.empty() ? fileName : full;
}

RefPtr<Texture2D> TextureCache::addImage(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    std::string key = keyFor(fileName);
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto image = Image::create();
    // The key is already resolved: reading it through the search paths again would miss it when a
    // search path is relative.
    auto bytes = FileUtils::getInstance().byteSource().read(key);
    if (!bytes || !image->initWithImageData(bytes->data(), bytes->size())) {
        logf(LogLevel::WARNING, "texture: cannot load '%s'", fileName.c_str());
        return nullptr;
    }
    auto texture = Texture2D::createWithImage(*image);
    if (texture) _textures[key] = texture;
    return texture;
}

RefPtr<Texture2D> TextureCache::addImage(const Image& image, const std::string& key) {
    auto it = _textures.find(key);
    // An existing entry wins and the passed image is ignored; addTexture is the way to replace
    // one.
    if (it != _textures.end()) return it->second;
    auto texture = Texture2D::createWithImage(image);
    if (texture) _textures[key] = texture;
    return texture;
}

void TextureCache::addTexture(const RefPtr<Texture2D>& texture, const std::string& key) {
    if (texture) _textures[key] = texture;
}

RefPtr<Texture2D> TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(keyFor(key));
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(const Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // The scan goes on after a match, because one texture may be stored under several keys.
        if (it->second.get() == texture)
            it = _textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (!_textures.erase(key)) _textures.erase(keyFor(key));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // The map's own reference counts as one, so 1 means there is no outside holder.
        if (it->second->getReferenceCount() == 1)
            it = _textures.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
