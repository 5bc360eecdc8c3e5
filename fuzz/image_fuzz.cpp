// Pictures are content: any bytes must decode to a bounded image or fail.
#include <cstddef>
#include <cstdint>

#include "engine/assets/image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = engine::Image::create();
    if (image->initWithImageData(data, size)) {
        if (!engine::Image::isValidSize(image->getWidth(), image->getHeight())) __builtin_trap();
        image->encodePNG();
    }
    return 0;
}
