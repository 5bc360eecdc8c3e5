#pragma once

#include <string>
#include <unordered_map>

#include "engine/assets/texture_2d.hpp"

namespace engine {

// Textures by key (the resolved path for files). The cache holds one reference; users hold their own,
// so removing an entry never frees a texture still in use.
class TextureCache {
public:
    static TextureCache& getInstance();
    static void freeInstance();

    // Loads through FileUtils once; later calls answer the cached texture. Empty when it cannot load.
    RefPtr<Texture2D> addImage(const std::string& fileName);
    RefPtr<Texture2D> addImage(const Image& image, const std::string& key);
    void addTexture(const RefPtr<Texture2D>& texture, const std::string& key);
    RefPtr<Texture2D> getTextureForKey(const std::string& key) const;

    void removeTexture(const Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops the textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures() { _textures.clear(); }
    size_t size() const { return _textures.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& fileName) const;
    std::unordered_map<std::string, RefPtr<Texture2D>> _textures;
};

}  // namespace engine
