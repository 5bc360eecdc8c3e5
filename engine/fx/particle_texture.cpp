/*
 * Finds the picture for a particle description, trying files first and the image embedded in the
 * description second. The embedded form is decoded from base64, inflated if compressed, and cached
 * when it has a key. If neither source works the result is null, and a warning is logged if the
 * description named or embedded a picture.
 */
#include "engine/fx/particle_texture.hpp"

#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/base64.hpp"
#include "engine/base/inflate.hpp"
#include "engine/base/log.hpp"

namespace engine {

namespace {

// Generous for any particle picture; a bound so a forged stream cannot inflate without end.
constexpr size_t MAX_EMBEDDED_IMAGE_BYTES = 16u << 20;

RefPtr<Texture2D> decodeEmbedded(const std::string& data, const std::string& key) {
    std::optional<Bytes> bytes = base64Decode(data);
    if (!bytes || bytes->empty()) return nullptr;
    if (looksCompressed(bytes->data(), bytes->size())) {
        bytes = inflateBytes(bytes->data(), bytes->size(), MAX_EMBEDDED_IMAGE_BYTES);
        if (!bytes) return nullptr;
    }
    RefPtr<Image> image = Image::create();
    if (!image->initWithImageData(bytes->data(), bytes->size())) return nullptr;
    // Without a key there is nothing to share the texture under, so it is made afresh on each
    // call.
    if (key.empty()) return Texture2D::createWithImage(*image);
    return TextureCache::getInstance().addImage(*image, key);
}

}  // namespace

RefPtr<Texture2D> loadParticleTexture(const ParticleDescription& description, const std::string& directory) {
    const std::string& name = description.textureFileName;
    const FileUtils& files = FileUtils::getInstance();
    TextureCache& cache = TextureCache::getInstance();
    // A refused name rules out the file lookup and the cache key, but the embedded image is still
    // tried.
    bool safeName = !name.empty() && FileUtils::isSafeRelativeName(name);
    if (!name.empty() && !safeName) logf(LogLevel::WARNING, "particles: texture name refused: %s", name.c_str());
    if (safeName) {
        // With directory "fx/" and name "fire.png" this tries "fx/fire.png", then "fire.png". A
        // file that exists but gives no texture does not end the search.
        for (const std::string& candidate : {directory + name, name}) {
            if (!files.isFileExist(candidate)) continue;
            if (RefPtr<Texture2D> texture = cache.addImage(candidate)) return texture;
        }
    }
    if (!description.textureImageData.empty()) {
        // Cached under the description's name so repeated emitters share one decode.
        std::string key = safeName ? "particle-image:" + directory + name : "";
        // Looking in the cache first saves decoding the embedded data again for a description with
        // the same directory and name.
        if (!key.empty())
            if (RefPtr<Texture2D> cached = cache.getTextureForKey(key)) return cached;
        if (RefPtr<Texture2D> texture = decodeEmbedded(description.textureImageData, key)) return texture;
        logf(LogLevel::WARNING, "particles: embedded texture of '%s' cannot be decoded", name.c_str());
    } else if (!name.empty()) {
        logf(LogLevel::WARNING, "particles: texture not found: %s", name.c_str());
    }
    return nullptr;
}

}  // namespace engine
