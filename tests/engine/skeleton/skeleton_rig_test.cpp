// Exported rigs of both format versions: meshes, linked meshes, deform and draw-order keys, IK chains,
// inheritance modes and shear, premultiplied pages, and what is left out being said.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/render/recording_renderer.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/render_probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;

namespace {

// These index a rig's bone list and the world transforms computed from it, so both rig files must
// list their bones in this order.
enum Bone { ROOT, HIP, THIGH, SHIN, FOOT, ARM, GUN };
const Color4B GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255);

struct Rig {
    const char* json;
    const char* atlas;
    // As written, the keys differ by -296.83, and half of that leads to -172.155. The short way
    // adds a full turn, making 63.17, and half of that leads to 7.845.
    float swingMidway;  // the arm keyed from -23.74 to -320.57, halfway
    int bend;           // the knee's side: +1 bends the shin counter-clockwise
};

// The same walker exported by both versions; the older one bends its knee the other way.
const Rig RIGS[] = {{"walker-3.8.json", "walker-3.8.atlas", 7.845f, -1},
                    {"walker-4.1.json", "walker-4.1.atlas", -172.155f, 1}};

// The page: "skin" (16 x 8, quadrants red, green / blue, white as seen upright) stored turned
// counter-clockwise at the top-left, "flat" yellow beside it.
RefPtr<Texture2D> walkerPage() {
    std::vector<uint8_t> px(64 * 32 * 4, 0);
    auto put = [&](int x, int y, Color4B c) {
        uint8_t* p = &px[size_t(y * 64 + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    };
    // Walks the upright picture with y counted from its top: "skin" lands in columns 0 to 7 and
    // rows 0 to 15, "flat" in columns 16 to 31 and rows 0 to 7.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            Color4B c = y < 4 ? (x < 8 ? Color4B::RED : GREEN) : (x < 8 ? BLUE : Color4B::WHITE);
            put(y, 15 - x, c);  // the picture's top edge runs up the stored left edge
            put(16 + x, y, Color4B(255, 255, 0, 255));
        }
    return Texture2D::createWithPixels(64, 32, std::move(px));
}

// Points file lookup at the rigs and at a temporary folder, and answers each texture request with
// `page` whatever name is asked for, so the rigs need no picture files.
class SkeletonRigTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance().addSearchPath(std::string(PLATFORMER_SOURCE_DIR) + "/tests/engine/skeleton/rigs/");
        FileUtils::getInstance().addSearchPath(dir.path());
        // Reads `page` when called, not when installed, so a test may replace the page before it
        // loads a node.
        SkeletonAnimation::setTextureLoader([this](const std::string&) { return page; });
    }
    void TearDown() override {
        // The loader holds a pointer to this fixture, so it has to go before the fixture does.
        // Freeing the singletons keeps search paths and cached textures from reaching the next
        // test.
        SkeletonAnimation::setTextureLoader(nullptr);
        TextureCache::freeInstance();
        FileUtils::freeInstance();
    }
    RefPtr<SkeletonAnimation> load(const Rig& rig) {
        auto node = SkeletonAnimation::createWithJsonFile(rig.json, rig.atlas);
        // A fatal assertion cannot be used in a function that returns a value, so this only
        // records the failure and callers assert on the pointer again.
        EXPECT_TRUE(node) << rig.json;
        return node;
    }
    // The bones' world transforms at `time` into `animation` (none: the setup pose).
    std::vector<AffineTransform> posed(SkeletonAnimation& node, const char* animation, float time) {
        // Drops what an earlier call left playing, so that `time` counts from the start of the
        // animation.
        node.clearTracks();
        if (animation) {
            node.setAnimation(0, animation, false);
            node.update(time);
        }
        // The transforms come from a copy of the pose. The node itself stays posed, so a test can
        // visit it afterwards and see the same pose drawn.
        SkeletonPose pose = node.getPose();
        return pose.worldTransforms(node.getData());
    }

    testing_support::TempDir dir;
    RefPtr<Texture2D> page = walkerPage();
};

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

Vec2 origin(const AffineTransform& t) { return Vec2(t.tx, t.ty); }

// Positive when `b` lies counter-clockwise of `a`, negative when clockwise, zero when they are
// parallel.
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

TEST_F(SkeletonRigTest, OlderRotateKeysTurnTheShortWayAndNewerOnesAsWritten) {
    for (const Rig& rig : RIGS) {
        SCOPED_TRACE(rig.json);
        auto node = load(rig);
        ASSERT_TRUE(node);
        node->setAnimation(0, "swing", false);
        node->update(0.5f);
        EXPECT_NEAR(node->getPose().bones[ARM].rotation, rig.swingMidway, 1e-3f);
        node->update(0.5f);
        // On the last key both versions give the written angle, although the older one arrives
        // there by the short way, at 39.43, which is the same direction a full turn on.
        EXPECT_NEAR(node->getPose().bones[ARM].rotation, -320.57f, 1e-3f);
    }
}

TEST_F(SkeletonRigTest, IkChainPlantsTheFootOnItsTargetBentAsTheFileSays) {
    for (const Rig& rig : RIGS) {
        SCOPED_TRACE(rig.json);
        auto node = load(rig);
        ASSERT_TRUE(node);
        // The chain is two bones of 20, so it reaches 40 from the hip. The targets lie about 32 to
        // 36 away, so the leg has to bend for each, which keeps the sign test below clear of zero.
        const Vec2 hip(0, 40);
        struct Step {
            const char* animation;
            float time;
            Vec2 target;
        } steps[] = {{nullptr, 0, Vec2(10, 10)}, {"walk", 0.5f, Vec2(15, 10)}, {"walk", 1, Vec2(20, 10)}};
        for (const Step& s : steps) {
            auto world = posed(*node, s.animation, s.time);
            Vec2 knee = origin(world[SHIN]), tip = world[SHIN].apply(Vec2(20, 0));
            expectNear(origin(world[FOOT]), s.target);
            expectNear(tip, s.target, 1e-2f);
            EXPECT_NEAR((knee - hip).length(), 20, 1e-3f);  // the bones keep their lengths
            // For the first target the line from the hip is (10, -30). A knee on its smaller-x
            // side gives a negative product, and from there the shin must turn counter-clockwise
            // to come back to the line, which is bend 1.
            EXPECT_EQ(cross(s.target - hip, knee - hip) < 0 ? 1 : -1, rig.bend);
        }
        // An IK key of mix 0 leaves the leg hanging straight down, as set up.
        auto loose = posed(*node, "ik-off", 0);
        expectNear(loose[SHIN].apply(Vec2(20, 0)), Vec2(0, 0), 1e-3f);
    }
    // A one-bone constraint at half mix turns the gun halfway towards its target straight above.
    auto node = load(RIGS[1]);
    ASSERT_TRUE(node);
    auto world = posed(*node, nullptr, 0);
    Vec2 axis = world[GUN].applyVector(Vec2(1, 0));
    EXPECT_NEAR(std::atan2(axis.y, axis.x) * 180 / 3.14159265f, 45, 1e-3f);
}

TEST_F(SkeletonRigTest, MeshesFollowTheirBonesWeightsAndDeformKeys) {
    for (const Rig& rig : RIGS) {
        SCOPED_TRACE(rig.json);
        auto node = load(rig);
        ASSERT_TRUE(node);
        RecordingRenderer renderer;
        auto world = posed(*node, nullptr, 0);
        node->visit(renderer, VisitState{});
        ASSERT_EQ(renderer.entries().size(), 3u);
        // The leg: a fan of four triangles round a vertex weighted half to the thigh, half to the shin.
        const TrianglesCommand& leg = renderer.entries()[0].triangles;
        // The fan arrives as a flat list of three vertices per triangle, 4 x 3 = 12. Index 2 is
        // therefore the third corner of the first triangle and index 4 the second corner of the
        // second.
        ASSERT_EQ(leg.vertices.size(), 12u);
        EXPECT_EQ(leg.texture, page.get());
        expectNear(leg.vertices[0], world[THIGH].apply(Vec2(0, -4)));
        expectNear(leg.vertices[4], world[SHIN].apply(Vec2(20, 4)));
        // Each bone places the shared vertex from its own local position, and the equal weights
        // average the two results.
        expectNear(leg.vertices[2], (world[THIGH].apply(Vec2(20, 2)) + world[SHIN].apply(Vec2(0, -2))) * 0.5f);
        // "flat" lies unturned at (16, 0) of the 64 x 32 page; the leg's first vertex shows its top-left.
        expectNear(leg.texCoords[0], Vec2(0.25f, 0));
        // The shared vertex shows the middle of the 16 x 8 region: (16 + 8) / 64 = 0.375 and 4 /
        // 32 = 0.125, with v counted from the page's top.
        expectNear(leg.texCoords[2], Vec2(0.375f, 0.125f));
        // The body: unweighted, on the hip.
        const TrianglesCommand& body = renderer.entries()[1].triangles;
        ASSERT_EQ(body.vertices.size(), 6u);
        expectNear(body.vertices[1], Vec2(8, 36));
        expectNear(body.texCoords[1], Vec2(0.5f, 0.25f));
        EXPECT_EQ(renderer.entries()[2].kind, RecordingRenderer::Entry::Kind::QUAD);

        // Halfway through "walk": the linked mesh shows the turned "skin" region on the body's
        // geometry, moved by the body's deform key, and the leg has come to the front.
        renderer.clear();
        // The returned transforms are not needed; the call is made for the pose it leaves on the
        // node.
        posed(*node, "walk", 0.5f);
        node->visit(renderer, VisitState{});
        ASSERT_EQ(renderer.entries().size(), 3u);
        EXPECT_EQ(renderer.entries()[0].triangles.vertices.size(), 6u);
        EXPECT_EQ(renderer.entries()[1].kind, RecordingRenderer::Entry::Kind::QUAD);
        EXPECT_EQ(renderer.entries()[2].triangles.vertices.size(), 12u);
        const TrianglesCommand& lit = renderer.entries()[0].triangles;
        expectNear(lit.vertices[1], Vec2(8, 38));  // vertex 1 raised by half of 4
        expectNear(lit.vertices[0], Vec2(-8, 36));
        // The picture's bottom-left, bottom-right and top-right corners, stored turned.
        expectNear(lit.texCoords[0], Vec2(0.125f, 0.5f));
        // The turned region covers 8 x 16 texels, so its far corner is 8 / 64 = 0.125 and 16 / 32
        // = 0.5. Going along the picture's bottom edge changes v and leaves u alone.
        expectNear(lit.texCoords[1], Vec2(0.125f, 0));
        expectNear(lit.texCoords[2], Vec2(0, 0));
    }
}

TEST_F(SkeletonRigTest, ScreenshotShowsATurnedRegionUprightOnAMesh) {
    for (const Rig& rig : RIGS) {
        SCOPED_TRACE(rig.json);
        auto node = load(rig);
        ASSERT_TRUE(node);
        // Moves the hip, at (0, 40) in the setup pose, to (50, 40), where the picture's four
        // quadrants meet. The probes sit 5 to either side and 2 above or 3 below that point, with
        // y counted up from the image's bottom.
        node->setPosition(50, 0);
        node->setAnimation(0, "lit", false);
        node->update(0.1f);
        auto renderer = testing_support::renderTree(*node, 100, 80);
        ASSERT_TRUE(renderer);
        auto image = renderer->readPixels();
        testing_support::keepForInspection(*image, std::string("skeleton_mesh_") + rig.json);
        struct Probe {
            int x, y;
            Color4B color;
        } probes[] = {{45, 42, Color4B::RED},
                      {55, 42, GREEN},
                      {45, 37, BLUE},
                      {55, 37, Color4B::WHITE},
                      {90, 20, Color4B::BLACK}};
        for (const Probe& p : probes)
            EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, p.x, p.y), p.color))
                << p.x << "," << p.y << " is " << testing_support::describe(testing_support::pixelAt(*image, p.x, p.y));
    }
}

TEST_F(SkeletonRigTest, BonesInheritAsTheirModeSaysWithShear) {
    // The parent is turned a quarter and doubled; what the child takes of it depends on its mode.
    struct Case {
        const char* what;
        const char* child;
        Vec2 xAxis, yAxis;
    } cases[] = {
        {"normal", R"("transform": "normal")", Vec2(0, 2), Vec2(-2, 0)},
        {"only translation", R"("transform": "onlyTranslation")", Vec2(1, 0), Vec2(0, 1)},
        {"no rotation", R"("transform": "noRotationOrReflection")", Vec2(2, 0), Vec2(0, 2)},
        {"no rotation, older switch", R"("inheritRotation": false)", Vec2(2, 0), Vec2(0, 2)},
        {"no scale", R"("transform": "noScale")", Vec2(0, 1), Vec2(-1, 0)},
        {"no scale, newer key", R"("inherit": "noScaleOrReflection")", Vec2(0, 1), Vec2(-1, 0)},
        // The y axis sheared 30 degrees further round, at 120 before the parent's turn.
        {"shear", R"("shearY": 30)", Vec2(0, 2), Vec2(-1.7320508f, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string json = std::string(R"({"bones": [{"name": "root"},
            {"name": "p", "parent": "root", "x": 10, "rotation": 90, "scaleX": 2, "scaleY": 2},
            {"name": "c", "parent": "p", "x": 5, )") +
                           c.child + "}]}";
        std::string error;
        auto data = SkeletonData::parse(json, 1, error);
        ASSERT_TRUE(data) << error;
        auto world = SkeletonPose::setup(*data).worldTransforms(*data);
        // The mode does not affect the child's place: its offset (5, 0) is turned and doubled to
        // (0, 10), then added to the parent's (10, 0).
        expectNear(origin(world[2]), Vec2(10, 10));
        expectNear(world[2].applyVector(Vec2(1, 0)), c.xAxis);
        expectNear(world[2].applyVector(Vec2(0, 1)), c.yAxis);
    }
}

TEST_F(SkeletonRigTest, PremultipliedPagesDrawTheirStraightColours) {
    dir.write("dot.json",
              R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "dot"}],
        "skins": {"default": {"s": {"dot": {"x": 10, "y": 10, "width": 20, "height": 20}}}}})");
    // Half-transparent red, stored premultiplied.
    std::vector<uint8_t> px;
    for (int i = 0; i < 16; ++i) px.insert(px.end(), {128, 0, 0, 128});
    page = Texture2D::createWithPixels(4, 4, px);
    // The premultiplied pass comes first, so a change made to the shared page while loading would
    // show in the second pass.
    for (bool pma : {true, false}) {
        SCOPED_TRACE(pma);
        dir.write("dot.atlas", std::string("dot.png\nsize: 4, 4\npma: ") + (pma ? "true" : "false") +
                                   "\ndot\n  bounds: 0, 0, 4, 4\n");
        auto node = SkeletonAnimation::createWithJsonFile("dot.json", "dot.atlas");
        ASSERT_TRUE(node);
        auto renderer = testing_support::renderTree(*node, 20, 20);
        ASSERT_TRUE(renderer);
        Color4B seen = testing_support::pixelAt(*renderer->readPixels(), 10, 10);
        // Over black: straight (255, 0, 0) at half alpha is 128; read as straight, (128, 0, 0) gives 64.
        EXPECT_TRUE(testing_support::closeTo(seen, Color4B(pma ? 128 : 64, 0, 0, 255)))
            << testing_support::describe(seen);
    }
    EXPECT_EQ(page->getPixels()[0], 128);  // the loader's texture is left as it was
}

TEST_F(SkeletonRigTest, WhatIsLeftOutIsLoggedOncePerFileByName) {
    dir.write("extras.json", R"({
 "skeleton": {"spine": "4.1.24"},
 "bones": [{"name": "root"}, {"name": "b", "parent": "root"}],
 "slots": [{"name": "s", "bone": "b", "attachment": "r"}, {"name": "clip", "bone": "b", "attachment": "c"}],
 "transform": [{"name": "t", "bones": ["b"], "target": "root"}],
 "path": [{"name": "p", "bones": ["b"], "target": "s"}],
 "physics": [{"name": "f", "bone": "b"}],
 "events": {"step": {}},
 "skins": [{"name": "default", "attachments": {"s": {"r": {"path": "flat"}},
   "clip": {"c": {"type": "clipping", "end": "s", "vertexCount": 3, "vertices": [0, 0, 1, 0, 0, 1]}}}}],
 "animations": {"a": {"events": [{"time": 0.5, "name": "step"}]}}
})");
    testing_support::LogCapture log;
    ASSERT_TRUE(SkeletonAnimation::createWithJsonFile("extras.json", "walker-4.1.atlas"));
    ASSERT_EQ(log.count("extras.json"), 1);
    for (const char* feature :
         {"transform constraints", "path constraints", "physics constraints", "events", "clipping attachments"})
        EXPECT_TRUE(log.contains(feature)) << feature;
    ASSERT_TRUE(SkeletonAnimation::createWithJsonFile("extras.json", "walker-4.1.atlas"));
    EXPECT_EQ(log.count("extras.json"), 1);
    // A file using nothing beyond what we play says nothing.
    log.clear();
    ASSERT_TRUE(SkeletonAnimation::createWithJsonFile("walker-3.8.json", "walker-3.8.atlas"));
    // The message is built only when the check fails, so the first line is not read from an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST_F(SkeletonRigTest, BadMeshesConstraintsAndKeysAreRefusedWithTheirPlace) {
    // Leaves the JSON object open for a case's body and the final brace. "b" hangs from "a" while
    // "c" hangs from the root, which is why "a" and "c" make no chain.
    const std::string head = R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root"},
        {"name": "b", "parent": "a"}, {"name": "c", "parent": "root"}],
        "slots": [{"name": "s", "bone": "a"}, {"name": "t", "bone": "a"}], )";
    auto mesh = [](const std::string& fields) {
        return R"("skins": {"default": {"s": {"m": {"type": "mesh", )" + fields + "}}}}";
    };
    const std::string goodMesh =
        mesh(R"("uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 1, 0, 0, 1])");
    // A weighted vertex is written as a bone count, then index, x, y and weight for each bone, so
    // [2, 1, 0, 0, 0.5] lacks its second bone. The deform key starts at 4 and holds 3 values,
    // ending at 7 where three vertices have only 6. Moving "t" from place 1 by 1 asks for a third
    // place among two slots.
    struct Case {
        const char* what;
        std::string body;
        const char* reason;
    } cases[] = {
        {"odd uvs", mesh(R"("uvs": [0, 0, 1], "triangles": [], "vertices": [])"), "uvs"},
        {"triangle beyond the vertices",
         mesh(R"("uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 3], "vertices": [0, 0, 1, 0, 0, 1])"),
         "names no vertex"},
        {"weight of no bone", mesh(R"("uvs": [0, 0], "triangles": [], "vertices": [1, 9, 0, 0, 1])"), "names no bone"},
        {"weights cut short", mesh(R"("uvs": [0, 0, 1, 1], "triangles": [], "vertices": [2, 1, 0, 0, 0.5])"),
         "end early"},
        {"linked mesh without parent",
         R"("skins": {"default": {"s": {"l": {"type": "linkedmesh", "parent": "nothing"}}}})", "parent"},
        {"three-bone IK", R"("ik": [{"name": "k", "bones": ["a", "b", "c"], "target": "c"}])", "one or two"},
        {"IK of no child", R"("ik": [{"name": "k", "bones": ["a", "c"], "target": "root"}])", "child"},
        {"deform beyond the mesh",
         goodMesh +
             R"(, "animations": {"x": {"deform": {"default": {"s": {"m": [{"offset": 4, "vertices": [1, 2, 3]}]}}}}})",
         "beyond"},
        {"deform of no mesh", R"("animations": {"x": {"deform": {"default": {"s": {"m": [{}]}}}}})", "no mesh"},
        {"draw order out of place",
         R"("animations": {"x": {"drawOrder": [{"offsets": [{"slot": "t", "offset": 1}]}]}})", "out of place"},
        {"draw order out of slot order",
         R"("animations": {"x": {"drawOrder": [{"offsets": [{"slot": "t", "offset": -1}, {"slot": "s", "offset": 1}]}]}})",
         "slot order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(SkeletonData::parse(head + c.body + "}", 1, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The same head and mesh parse when nothing is spoilt, which shows that the refusals above
    // come from the cases and not from the shared text.
    std::string error;
    EXPECT_TRUE(SkeletonData::parse(head + goodMesh + "}", 1, error)) << error;
}
