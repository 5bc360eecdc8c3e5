// Map text from outside: parsing and building must never crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.hpp"
#include "engine/render/recording_renderer.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"

// Builds a map from the input text and, if that succeeds, draws it once and then removes the tile
// at the origin of each layer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::setLogSink([](engine::LogLevel, std::string_view) {}), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto map = engine::TMXTiledMap::createWithXML(text, "");
    if (map) {
        engine::RecordingRenderer renderer;
        map->visit(renderer, engine::VisitState{});
        // The cast gives null for children that are not tile layers, which are passed over.
        for (const auto& child : map->getChildren())
            if (auto* layer = dynamic_cast<engine::TMXLayer*>(child.get())) layer->removeTileAt(0, 0);
    }
    return 0;
}
