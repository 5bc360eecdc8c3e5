// The scene graph's cost over SDL's own: the same sprites drawn through nodes and the software
// renderer, and straight through SDL_RenderCopyEx on the same kind of target.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/base/random.hpp"
#include "engine/render/software_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"

using namespace engine;

namespace {

// ballTexture stores x * 8 in a byte, which fits while SIDE is at most 32: the last column gives
// 31 * 8 = 248.
constexpr int WIDTH = 960, HEIGHT = 640, SIDE = 32;

struct Placement {
    float x, y;
};

// Seeding on every call gives both benchmarks the same positions for the same count. The braces
// fix the order of the draws, x before y.
std::vector<Placement> placements(int count) {
    Random::seed(7);
    Random& random = Random::getInstance();
    std::vector<Placement> out;
    for (int i = 0; i < count; ++i) out.push_back({random.range(0, WIDTH), random.range(0, HEIGHT)});
    return out;
}

// A round, soft-edged sprite, so blending does real work.
RefPtr<Texture2D> ballTexture() {
    std::vector<uint8_t> px(SIDE * SIDE * 4);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            // The half pixel measures from pixel centres, so columns 0 and 31 lie at -15.5 and
            // 15.5 and the ball is symmetric.
            float dx = x - SIDE / 2.0f + 0.5f, dy = y - SIDE / 2.0f + 0.5f;
            float d = std::sqrt(dx * dx + dy * dy) / (SIDE / 2.0f);
            uint8_t* p = &px[(y * SIDE + x) * 4];
            p[0] = 255, p[1] = static_cast<uint8_t>(x * 8), p[2] = static_cast<uint8_t>(y * 8);
            // Alpha falls from the centre to the rim: d = 0.5 gives 255 * 0.75, stored as 191. The
            // test for d >= 1 keeps the corners, where the formula turns negative, out of the byte
            // conversion.
            p[3] = d >= 1 ? 0 : static_cast<uint8_t>(255 * (1 - d * d));
        }
    return Texture2D::createWithPixels(SIDE, SIDE, std::move(px));
}

void BM_SceneDraw(benchmark::State& state) {
    auto renderer = SoftwareRenderer::create(WIDTH, HEIGHT);
    auto scene = Scene::create();
    auto texture = ballTexture();
    for (const Placement& p : placements(static_cast<int>(state.range(0)))) {
        auto s = Sprite::createWithTexture(texture);
        s->setPosition(p.x, p.y);
        scene->addChild(s);
    }
    for (auto _ : state) {
        renderer->beginFrame(AffineTransform::IDENTITY, Color4B::BLACK);
        scene->visit(*renderer, VisitState{});
        renderer->endFrame();
    }
}
BENCHMARK(BM_SceneDraw)->Arg(500);

void BM_RawBlit(benchmark::State& state) {
    auto renderer = SoftwareRenderer::create(WIDTH, HEIGHT);
    SDL_Renderer* sdl = renderer->getSdlRenderer();
    auto source = ballTexture();
    SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, SIDE, SIDE);
    // The pixels are converted once, before timing, so the loop measures drawing alone.
    std::vector<uint8_t> argb(source->getPixels().size());
    SDL_ConvertPixels(SIDE, SIDE, SDL_PIXELFORMAT_RGBA32, source->getPixels().data(), SIDE * 4,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), SIDE * 4);
    SDL_UpdateTexture(texture, nullptr, argb.data(), SIDE * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    std::vector<SDL_FRect> rects;
    // Turns a centre measured from the bottom into a top-left corner measured from the top: (100,
    // 600) becomes (84, 24).
    for (const Placement& p : placements(static_cast<int>(state.range(0))))
        rects.push_back({p.x - SIDE / 2.0f, HEIGHT - p.y - SIDE / 2.0f, SIDE, SIDE});
    const SDL_Rect src{0, 0, SIDE, SIDE};
    for (auto _ : state) {
        // SDL_RenderClear fills with the current draw colour, so it is set first.
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const SDL_FRect& r : rects) SDL_RenderCopyExF(sdl, texture, &src, &r, 0, nullptr, SDL_FLIP_NONE);
        // SDL may queue draw calls; the flush makes the work happen inside the timed iteration.
        SDL_RenderFlush(sdl);
    }
    // Must come while the renderer that made the texture is still alive; it is released when the
    // function returns.
    SDL_DestroyTexture(texture);
}
BENCHMARK(BM_RawBlit)->Arg(500);

}  // namespace
