#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets/image.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

namespace engine {

// RGBA pixels in memory (the software renderer uploads them on first use). Shared by reference.
class Texture2D : public Ref {
public:
    static RefPtr<Texture2D> createWithImage(const Image& image);
    static RefPtr<Texture2D> createWithPixels(int width, int height, std::vector<uint8_t> rgba);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    const std::vector<uint8_t>& getPixels() const { return _pixels; }

    // Replaces the pixels (same size); renderers notice through the version.
    bool updatePixels(const std::vector<uint8_t>& rgba);
    // Unique for the life of the program, so renderers can key uploads without holding the texture.
    uint64_t getId() const { return _id; }
    uint64_t getVersion() const { return _version; }

private:
    Texture2D();
    int _width = 0, _height = 0;
    std::vector<uint8_t> _pixels;
    uint64_t _id;
    uint64_t _version = 1;
};

}  // namespace engine
