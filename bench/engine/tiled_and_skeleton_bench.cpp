// A level-sized tile layer drawn every frame, and a hero-sized skeleton posed every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/renderer.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"

using namespace engine;

namespace {

// The total is handed to `DoNotOptimize` after the loop, so the drawing has a result that is used.
class CountingRenderer : public Renderer {
public:
    void drawQuad(const QuadCommand&) override { ++quads; }
    void drawTriangles(const TrianglesCommand&) override {}
    void pushScissor(const Rect&) override {}
    void popScissor() override {}
    size_t quads = 0;
};

void BM_DrawTileLayer(benchmark::State& state) {
    const int width = 300, height = 20;
    std::string csv;
    // Every third cell is 0, which TMX reads as empty: of the 6000 cells, 2000 are empty and 4000
    // hold tile 1.
    for (int i = 0; i < width * height; ++i) csv += (i % 3 ? "1," : "0,");
    // Drops the comma left after the last cell.
    csv.pop_back();
    std::string xml =
        "<map width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
        R"(" tilewidth="48" tileheight="48"><tileset firstgid="1" name="t" tilewidth="48" tileheight="48" tilecount="4" columns="2"><image source="t.png"/></tileset><layer name="L" width=")" +
        std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"><data encoding=\"csv\">" + csv +
        "</data></layer></map>";
    auto texture = Texture2D::createWithPixels(1, 1, {255, 255, 255, 255});
    // The lambda holds the local texture by reference, so the loader has to be cleared before this
    // function returns, as the last line does. It is set before the map is made, so that the name
    // t.png resolves to this one-pixel texture.
    TMXTiledMap::setTextureLoader([&](const std::string&) { return texture; });
    auto map = TMXTiledMap::createWithXML(xml, "");
    CountingRenderer renderer;
    for (auto _ : state) map->visit(renderer, VisitState{});
    benchmark::DoNotOptimize(renderer.quads);
    TMXTiledMap::setTextureLoader(nullptr);
}
BENCHMARK(BM_DrawTileLayer);

void BM_PoseSkeleton(benchmark::State& state) {
    // A chain of 30 bones, each with a slot and a rotating, translating animation; two mixed tracks.
    std::string bones = R"({"name":"b0"})", slots, skin, timelines, atlas = "p.png\nr\n  xy: 0, 0\n  size: 8, 8\n";
    // Starts at 1 because b0 has no parent. Each bone sits 4 units along its parent, so b29 is 116
    // units from b0 in the unposed chain, and its place depends on all 29 bones above it.
    for (int i = 1; i < 30; ++i)
        bones += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string(i - 1) + R"(","x":4})";
    for (int i = 0; i < 30; ++i) {
        std::string n = std::to_string(i);
        // Each slot names the attachment "r", which the skin defines for that slot and the atlas
        // text supplies as an 8 by 8 region.
        slots += std::string(i ? "," : "") + R"({"name":"s)" + n + R"(","bone":"b)" + n + R"(","attachment":"r"})";
        skin += std::string(i ? "," : "") + R"("s)" + n + R"(":{"r":{"width":8,"height":8}})";
        timelines +=
            std::string(i ? "," : "") + R"("b)" + n +
            R"(":{"rotate":[{"time":0,"angle":0},{"time":0.5,"angle":20},{"time":1,"angle":0}],"translate":[{"time":0},{"time":1,"x":2}]})";
    }
    // Animations a and b share the same timelines, so mixing them costs work without depending on
    // different content.
    std::string json = R"({"bones":[)" + bones + R"(],"slots":[)" + slots + R"(],"skins":{"default":{)" + skin +
                       R"(}},"animations":{"a":{"bones":{)" + timelines + R"(}},"b":{"bones":{)" + timelines + "}}}}";
    std::string error;
    auto data = SkeletonData::parse(json, 1, error);
    auto pages = SkeletonAtlas::parse(atlas, "", error);
    auto texture = Texture2D::createWithPixels(1, 1, {255, 255, 255, 255});
    SkeletonAnimation::setTextureLoader([&](const std::string&) { return texture; });
    auto node = SkeletonAnimation::createWithData(data, pages);
    // Set before the animations, so that the pair already has its mix time when b replaces a on
    // track 0. At 1/60 s a step, 10 seconds cover 600 updates.
    node->setMix("a", "b", 10);
    node->setAnimation(0, "a", true);
    node->setAnimation(0, "b", true);
    node->setAnimation(1, "a", true);
    CountingRenderer renderer;
    // The pose is advanced before the visit, so every frame drawn shows a new one; both parts are
    // timed.
    for (auto _ : state) {
        node->update(1.0f / 60);
        node->visit(renderer, VisitState{});
    }
    benchmark::DoNotOptimize(renderer.quads);
    SkeletonAnimation::setTextureLoader(nullptr);
}
BENCHMARK(BM_PoseSkeleton);

}  // namespace
