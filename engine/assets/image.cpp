#include "engine/assets/image.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cstring>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"

namespace engine {

RefPtr<Image> Image::create() { return RefPtr<Image>(new Image()); }

RefPtr<Image> Image::create(int width, int height) {
    if (!isValidSize(width, height)) return nullptr;
    RefPtr<Image> img(new Image());
    img->_width = width;
    img->_height = height;
    img->_pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    return img;
}

RefPtr<Image> Image::createWithPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (!isValidSize(width, height) || rgba.size() != static_cast<size_t>(width) * height * 4) return nullptr;
    RefPtr<Image> img(new Image());
    img->_width = width;
    img->_height = height;
    img->_pixels = std::move(rgba);
    return img;
}

bool Image::initWithImageData(const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    int w = 0, h = 0, comp = 0;
    // Check the header first so an oversized image is refused before any allocation.
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp)) return false;
    if (!isValidSize(w, h)) {
        logf(LogLevel::WARNING, "image: %d x %d exceeds the largest accepted size", w, h);
        return false;
    }
    stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
    if (!px) return false;
    if (!isValidSize(w, h)) {
        stbi_image_free(px);
        return false;
    }
    _pixels.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    _width = w;
    _height = h;
    return true;
}

bool Image::initWithImageFile(const std::string& name) {
    auto bytes = FileUtils::getInstance().getDataFromFile(name);
    if (!bytes) return false;
    return initWithImageData(bytes->data(), bytes->size());
}

uint32_t Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

static void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* d = static_cast<uint8_t*>(data);
    out->insert(out->end(), d, d + size);
}

std::vector<uint8_t> Image::encodePNG() const {
    std::vector<uint8_t> out;
    if (empty()) return out;
    if (!stbi_write_png_to_func(appendBytes, &out, _width, _height, 4, _pixels.data(), _width * 4)) out.clear();
    return out;
}

bool Image::saveToFile(const std::string& fullPath) const {
    auto png = encodePNG();
    if (png.empty()) return false;
    return FileUtils::getInstance().writeDataToFile(png, fullPath);
}

}  // namespace engine
