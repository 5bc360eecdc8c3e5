// Property lists are content: any bytes must give a value or an error, and a sheet built from
// whatever parses must only ever skip bad frames.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/plist_reader.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/base/log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::setLogSink([](engine::LogLevel, std::string_view) {}), true);
    (void)quiet;
    auto result = engine::PlistReader::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (result.ok() && result.value.isMap()) {
        static auto texture = engine::Texture2D::createWithPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255));
        auto& cache = engine::SpriteFrameCache::getInstance();
        cache.addSpriteFramesWithDictionary(result.value.asValueMap(), texture, "fuzz");
        cache.removeSpriteFrames();
    }
    return 0;
}
