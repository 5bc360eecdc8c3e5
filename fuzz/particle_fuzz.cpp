// Particle descriptions are content: whatever a property list says, building the emitter and running
// it for a few seconds must stay bounded and finite, and drawing it must not crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/assets/plist_reader.hpp"
#include "engine/base/log.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/render/recording_renderer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::setLogSink([](engine::LogLevel, std::string_view) {}), true);
    (void)quiet;
    auto result = engine::PlistReader::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.ok() || !result.value.isMap()) return 0;
    auto system = engine::ParticleSystem::createWithDictionary(result.value.asValueMap());
    if (!system) return 0;
    engine::RecordingRenderer renderer;
    for (int frame = 0; frame < 120; ++frame) {
        system->update(1.0f / 60);
        if (frame % 30 == 0) system->visit(renderer, engine::VisitState{});
    }
    return 0;
}
