#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ref.hpp"

namespace engine {

// Decoded pixels, always RGBA 8-bit, rows top to bottom, straight (not premultiplied) alpha.
class Image : public Ref {
public:
    // Larger images are refused: content never needs them and a forged header must not exhaust memory.
    static constexpr int MAX_SIDE = 8192;

    static RefPtr<Image> create();
    // Blank (transparent) pixels; empty when the size is not within 1..MAX_SIDE.
    static RefPtr<Image> create(int width, int height);
    static RefPtr<Image> createWithPixels(int width, int height, std::vector<uint8_t> rgba);

    // PNG or JPEG (any format the decoder knows); false, leaving the image as it was, on any failure.
    bool initWithImageData(const uint8_t* data, size_t size);
    bool initWithImageFile(const std::string& name);  // through FileUtils' search paths

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool empty() const { return _pixels.empty(); }
    const std::vector<uint8_t>& getData() const { return _pixels; }
    std::vector<uint8_t>& getData() { return _pixels; }
    uint32_t pixelAt(int x, int y) const;  // 0xRRGGBBAA, 0 outside

    // PNG bytes with alpha; empty on failure.
    std::vector<uint8_t> encodePNG() const;
    // Atomic write through FileUtils.
    bool saveToFile(const std::string& fullPath) const;

    static bool isValidSize(int width, int height) {
        return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE;
    }

private:
    Image() = default;
    int _width = 0, _height = 0;
    std::vector<uint8_t> _pixels;
};

}  // namespace engine
