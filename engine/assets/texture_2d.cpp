/*
 * Builds textures from size-checked RGBA buffers and gives each one an id, plus a version that
 * steps on every accepted pixel update.
 */
#include "engine/assets/texture_2d.hpp"

namespace engine {

static uint64_t nextTextureId = 1;

Texture2D::Texture2D() : _id(nextTextureId++) {}

RefPtr<Texture2D> Texture2D::createWithImage(const Image& image) {
    if (image.empty()) return nullptr;
    return createWithPixels(image.getWidth(), image.getHeight(), image.getData());
}

RefPtr<Texture2D> Texture2D::createWithPixels(int width, int height, std::vector<uint8_t> rgba) {
    // Widening to size_t first keeps the product out of int range limits; a 2x3 texture needs
    // exactly 24 bytes.
    if (!Image::isValidSize(width, height) || rgba.size() != static_cast<size_t>(width) * height * 4) return nullptr;
    RefPtr<Texture2D> t(new Texture2D());
    t->_width = width;
    t->_height = height;
    t->_pixels = std::move(rgba);
    return t;
}

bool Texture2D::updatePixels(const std::vector<uint8_t>& rgba) {
    if (rgba.size() != _pixels.size()) return false;
    _pixels = rgba;
    ++_version;
    return true;
}

}  // namespace engine
