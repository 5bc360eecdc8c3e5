// Skeleton and atlas text from outside, separated by a NUL byte: reading, posing and drawing must never
// crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.hpp"
#include "engine/render/recording_renderer.hpp"
#include "engine/skeleton/skeleton_animation.hpp"

// Splits the input at its first NUL into skeleton text and atlas text, and stops unless both
// parse. The pair becomes one node, which gets up to four of the skeleton's animations set or
// queued and is then updated and drawn in turn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::setLogSink([](engine::LogLevel, std::string_view) {}), true);
    (void)quiet;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t nul = input.find('\0');
    std::string_view json = input.substr(0, nul);
    // Without a NUL the whole input is skeleton text and the atlas text is empty.
    std::string_view atlasText = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    std::string error;
    auto skeleton = engine::SkeletonData::parse(json, 0.75f, error);
    auto atlas = engine::SkeletonAtlas::parse(atlasText, "", error);
    if (!skeleton || !atlas) return 0;
    // Every texture name gets the same one-pixel image, so names in the atlas need no files.
    engine::SkeletonAnimation::setTextureLoader([](const std::string&) {
        static auto texture = engine::Texture2D::createWithPixels(1, 1, {255, 255, 255, 255});
        return texture;
    });
    auto node = engine::SkeletonAnimation::createWithData(skeleton, atlas);
    engine::RecordingRenderer renderer;
    const auto& animations = skeleton->getAnimations();
    for (size_t i = 0; i < animations.size() && i < 4; ++i) {
        // The modulo pairs the last animation with the first; a lone animation is paired with
        // itself.
        node->setMix(animations[i].name, animations[(i + 1) % animations.size()].name, 0.1f);
        if (i == 0)
            node->setAnimation(0, animations[i].name, true);
        else
            node->addAnimation(int(i % 2), animations[i].name, i % 3 == 0, 0);
    }
    // Eight steps of 0.07 add up to 0.56, well past the 0.1 given to setMix.
    for (int step = 0; step < 8; ++step) {
        node->update(0.07f);
        node->visit(renderer, engine::VisitState{});
    }
    return 0;
}
