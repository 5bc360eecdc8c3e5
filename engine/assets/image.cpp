#include "engine/assets/image.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cstring>

#include "engine/assets/file_utils.hpp"
#include "engine/base/inflate.hpp"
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

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The PNG decoder grows its inflate buffer until the compressed data ends (up to 2 GiB), so a small
// forged file could exhaust memory. Inflate the pixel data once with a bound from the header first:
// a real PNG never holds more than its rows (plus their filter bytes) need.
bool pngDataFitsItsHeader(const uint8_t* data, size_t size) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, SIGNATURE, 8) != 0) return true;  // not a PNG: nothing to check
    uint64_t width = 0, height = 0, bitsPerPixel = 0;
    std::vector<uint8_t> compressed;
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = bigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) return false;
        const uint8_t* body = data + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            width = bigEndian32(body);
            height = bigEndian32(body + 4);
            const int depth = body[8];
            const int colourType = body[9];
            const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
            bitsPerPixel = static_cast<uint64_t>(channels) * depth;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), body, body + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + static_cast<size_t>(length);
    }
    if (width == 0 || height == 0 || bitsPerPixel == 0 || compressed.empty()) return true;  // the decoder refuses it
    const uint64_t rowBytes = (width * bitsPerPixel + 7) / 8;
    // Interlaced images add a filter byte per row of each of seven passes; double the bound for slack.
    const uint64_t bound = 2 * height * (rowBytes + 1) + 8 * height + 4096;
    return inflateBytes(compressed.data(), compressed.size(), static_cast<size_t>(bound)).has_value();
}

}  // namespace

bool Image::initWithImageData(const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    int w = 0, h = 0, comp = 0;
    // Check the header first so an oversized image is refused before any allocation.
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp)) return false;
    if (!isValidSize(w, h)) {
        logf(LogLevel::WARNING, "image: %d x %d exceeds the largest accepted size", w, h);
        return false;
    }
    if (!pngDataFitsItsHeader(data, size)) {
        logWarning("image: the PNG's pixel data is larger than its header allows");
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
