/*
 * Tests skeletal animation from the parsing of its JSON and atlas text to the drawn pixels. One
 * small hero with three bones serves nearly all cases, and its keys are simple enough for poses to
 * be worked out by hand. Time is advanced by explicit updates and the pose, the listener events or
 * the recorded quads are then compared, while the last test lets the director drive the updates.
 * The texture loader is shared static state, so each test installs it and removes it again.
 */
#include "engine/skeleton/skeleton_animation.hpp"

#include <gtest/gtest.h>

#include "engine/actions/action_interval.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/core/director.hpp"
#include "engine/render/recording_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/render_probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;

namespace {

// root at the origin, body 10 up, arm 5 right of the body. "land" lowers the body once (0.5 s), "idle"
// swings the arm (1 s loop), "run" holds the arm up, then points it down, fades its colour in and shows a hat.
const char* SKELETON = R"({
 "skeleton": {"width": 40, "height": 50},
 "bones": [
  {"name": "root"},
  {"name": "body", "parent": "root", "y": 10},
  {"name": "arm", "parent": "body", "x": 5}
 ],
 "slots": [
  {"name": "body", "bone": "body", "attachment": "body"},
  {"name": "arm", "bone": "arm", "attachment": "arm", "color": "ff0000ff"},
  {"name": "hat", "bone": "body"}
 ],
 "skins": {"default": {
  "body": {"body": {"width": 20, "height": 40}},
  "arm": {"arm": {"x": 5, "width": 12, "height": 4}},
  "hat": {"hat": {"y": 30, "width": 8, "height": 8}, "box": {"type": "boundingbox", "vertexCount": 0}}
 }},
 "animations": {
  "land": {"bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": -10}]}}},
  "idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}, {"time": 1, "angle": 0}]}}},
  "run": {
   "bones": {"arm": {"rotate": [{"time": 0, "angle": 180, "curve": "stepped"}, {"time": 0.4, "angle": -90}]}},
   "slots": {
    "hat": {"attachment": [{"time": 0.2, "name": "hat"}]},
    "arm": {"color": [{"time": 0, "color": "ff000000"}, {"time": 0.4, "color": "ff0000ff"}]}
   }
  }
 }
})";

// "arm" is stored turned and trimmed: 10 x 4 pixels kept from a 12 x 4 original, starting 1 in
// from the left. "hat" leaves out the rotate, orig, offset and index lines and so exercises the
// defaults.
const char* ATLAS = R"(
hero.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 20, 40
  orig: 20, 40
  offset: 0, 0
  index: -1
arm
  rotate: true
  xy: 20, 0
  size: 10, 4
  orig: 12, 4
  offset: 1, 0
  index: -1
hat
  xy: 30, 0
  size: 8, 8
)";

// Writes the hero's two files into a temporary folder on the search path and replaces texture
// loading, so that most tests need no image file.
class SkeletonAnimationTest : public testing::Test {
protected:
    void SetUp() override {
        dir.write("hero.json", SKELETON);
        dir.write("hero.atlas", ATLAS);
        FileUtils::getInstance().addSearchPath(dir.path());
        // Notes each requested name and hands back the same 1 x 1 texture. Region sizes come from
        // the atlas text, so the tiny picture does not disturb the geometry.
        SkeletonAnimation::setTextureLoader([this](const std::string& name) {
            loaded.push_back(name);
            return texture;
        });
    }
    void TearDown() override {
        // The loader captured this test object, so leaving it in place would let later loads call
        // into a destroyed one. Null brings back loading from files.
        SkeletonAnimation::setTextureLoader(nullptr);
        TextureCache::freeInstance();
        FileUtils::freeInstance();
    }
    RefPtr<SkeletonAnimation> hero() {
        auto node = SkeletonAnimation::createWithJsonFile("hero.json", "hero.atlas");
        // A fatal ASSERT cannot be used in a function that returns a value, so callers check the
        // pointer again with ASSERT_TRUE before using it.
        EXPECT_TRUE(node);
        return node;
    }
    // Bones keep the order of the JSON: 0 is the root, 1 the body and 2 the arm.
    float armRotation(const SkeletonAnimation& node) { return node.getPose().bones[2].rotation; }

    testing_support::TempDir dir;
    RefPtr<Texture2D> texture = Texture2D::createWithPixels(1, 1, {255, 255, 255, 255});
    std::vector<std::string> loaded;
};

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

}  // namespace

TEST_F(SkeletonAnimationTest, ReadsTheAtlasRegionsAndTheSkeleton) {
    std::string error;
    // The second argument is a folder prefix, which ends up in front of the page's image name.
    auto atlas = SkeletonAtlas::parse(ATLAS, "Hero/", error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->getPages().size(), 1u);
    EXPECT_EQ(atlas->getPages()[0].imageSource, "Hero/hero.png");
    EXPECT_EQ(atlas->getPages()[0].size, Size(64, 64));
    const SkeletonAtlasRegion* arm = atlas->findRegion("arm");
    ASSERT_TRUE(arm);
    EXPECT_TRUE(arm->rotated);
    // The atlas says 10 x 4 at (20, 0); being turned, the region occupies 4 x 10 pixels of the
    // page.
    EXPECT_EQ(arm->rect, Rect(20, 0, 4, 10));  // as stored: turned
    EXPECT_EQ(arm->originalSize, Size(12, 4));
    EXPECT_EQ(arm->offset, Vec2(1, 0));
    // With no orig line the original size falls back to the packed size.
    EXPECT_EQ(atlas->findRegion("hat")->originalSize, Size(8, 8));
    EXPECT_FALSE(atlas->findRegion("leg"));

    // The 0.5 is a length scale. Bone positions and translation keys shrink with it, while times
    // do not: "land" still lasts 0.5 s.
    auto data = SkeletonData::parse(SKELETON, 0.5f, error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->getBones().size(), 3u);
    EXPECT_FLOAT_EQ(data->getBones()[1].y, 5);              // scaled
    EXPECT_EQ(data->getSlots()[2].attachments.size(), 1u);  // the bounding box is not drawn
    EXPECT_FLOAT_EQ(data->findAnimation("land")->duration, 0.5f);
    EXPECT_FLOAT_EQ(data->findAnimation("idle")->duration, 1.0f);
    // The duration is the time of the last key over bone and slot timelines alike, here 0.4 s.
    EXPECT_FLOAT_EQ(data->findAnimation("run")->duration, 0.4f);
    // The second key's y of -10, halved by the scale.
    EXPECT_FLOAT_EQ(data->findAnimation("land")->timelines[0].keys[1].value[1], -5);
}

TEST_F(SkeletonAnimationTest, BadFilesReportAnErrorAndBuildNothing) {
    // Each text breaks one rule, and `reason` is a fragment the error message must contain, so
    // rewording a message means changing this table too.
    struct Case {
        const char* what;
        const char* json;
        const char* reason;
    } cases[] = {
        {"malformed", R"({"bones": [)", "malformed"},
        {"not an object", "[1, 2]", "object"},
        {"no bones", R"({"slots": []})", "no bones"},
        {"later parent", R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}, {"name": "c", "parent": "a"}]})",
         "earlier bone"},
        {"two roots", R"({"bones": [{"name": "a"}, {"name": "b"}]})", "root"},
        {"slot on no bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})", "unknown bone"},
        {"text for a number", R"({"bones": [{"name": "a", "x": "1"}]})", "not a number"},
        {"huge number", R"({"bones": [{"name": "a", "x": 1e300}]})", "out of range"},
        {"bad colour", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "red"}]})",
         "colour"},
        {"timeline of no bone", R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"b": {"rotate": []}}}}})",
         "unknown bone"},
        {"negative key time",
         R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": -1}]}}}}})", "time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new string for each case, so a message left from the case before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(SkeletonData::parse(c.json, 1, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    // Three atlases that must be refused: empty text, a region whose xy holds just one number, and
    // a page image reached through a parent folder.
    EXPECT_FALSE(SkeletonAtlas::parse("", "", error));
    EXPECT_FALSE(SkeletonAtlas::parse("a.png\nr\n  xy: 1\n", "", error));
    EXPECT_FALSE(SkeletonAtlas::parse("../a.png\n", "", error));

    testing_support::LogCapture log;
    // Loading through the node reports failure as a null pointer and names the file at fault in
    // the log.
    EXPECT_FALSE(SkeletonAnimation::createWithJsonFile("missing.json", "hero.atlas"));
    EXPECT_TRUE(log.contains("missing.json"));
    dir.write("bad.json", "{");
    EXPECT_FALSE(SkeletonAnimation::createWithJsonFile("bad.json", "hero.atlas"));
    EXPECT_TRUE(log.contains("bad.json"));
}

TEST_F(SkeletonAnimationTest, QueuedLoopFollowsAOnceAnimation) {
    auto node = hero();
    ASSERT_TRUE(node);
    std::vector<std::string> events;
    auto record = [&](const char* kind) {
        // Copies `kind`, which is gone once `record` returns, but refers to `events`, which all
        // three listeners fill in turn.
        return [&events, kind](int track, const std::string& name) {
            events.push_back(std::string(kind) + " " + name + " " + std::to_string(track));
        };
    };
    node->setStartListener(record("start"));
    node->setCompleteListener(record("complete"));
    node->setEndListener(record("end"));

    EXPECT_EQ(node->getCurrentName(), "");
    node->setAnimation(0, "land", false);
    node->addAnimation(0, "idle", true);
    EXPECT_EQ(node->getCurrentName(), "land");
    node->update(0.3f);
    EXPECT_EQ(node->getCurrentName(), "land");
    // 0.3 s into a 0.5 s move of -10 is -6, added to the setup height of 10.
    EXPECT_NEAR(node->getPose().bones[1].y, 10 - 6, 1e-4f);
    // Past the end of "land": "idle" took over 0.1 s ago.
    node->update(0.3f);
    EXPECT_EQ(node->getCurrentName(), "idle");
    EXPECT_TRUE(node->getCurrent(0)->isLoop());
    // "idle" turns 90 degrees in its first 0.5 s, so the 0.1 s left over from "land" gives 18.
    // Dropping that remainder at the switch would give 0.
    EXPECT_NEAR(armRotation(*node), 18, 1e-3f);
    EXPECT_NEAR(node->getPose().bones[1].y, 10, 1e-4f);  // "idle" does not key the body
    // Exactly one more round, so the angle repeats and the only new event is one "complete".
    node->update(1.0f);
    EXPECT_EQ(node->getCurrentName(), "idle");
    EXPECT_NEAR(armRotation(*node), 18, 1e-3f);
    // The finished animation reports both complete and end before the next one reports its start.
    // A loop passing its end reports complete alone.
    EXPECT_EQ(events, (std::vector<std::string>{"start land 0", "complete land 0", "end land 0", "start idle 0",
                                                "complete idle 0"}));

    events.clear();
    node->clearTrack(0);
    EXPECT_EQ(node->getCurrentName(), "");
    // Clearing ends the loop part-way through a round, so there is an end without a complete.
    EXPECT_EQ(events, std::vector<std::string>{"end idle 0"});
    EXPECT_NEAR(armRotation(*node), 0, 1e-4f);  // back to the setup pose
}

TEST_F(SkeletonAnimationTest, QueuedEntriesWaitForTheEndOfWhatPlaysAndStartFromTheirBeginning) {
    auto node = hero();
    ASSERT_TRUE(node);
    // Queued behind a once animation that ended long ago: it takes over at once, from its start.
    node->setAnimation(0, "land", false);
    // 1.5 s past the end of "land", which stays current because nothing is queued.
    node->update(2);
    node->addAnimation(0, "idle", true);
    node->update(0.1f);
    EXPECT_EQ(node->getCurrentName(), "idle");
    // Counted from the moment of queueing: 0.1 s gives 18. Had the 1.5 s of waiting been carried
    // over, "idle" would be in its second round.
    EXPECT_NEAR(armRotation(*node), 18, 1e-3f);
    // Queued behind a loop in its third round: it waits for the end of that round.
    node->update(2.2f);
    node->addAnimation(0, "land", false);
    // 0.1 + 2.2 + 0.3 = 2.6 s, still inside the third round that ends at 3.0 s.
    node->update(0.3f);
    EXPECT_EQ(node->getCurrentName(), "idle");
    node->update(0.5f);
    EXPECT_EQ(node->getCurrentName(), "land");
    // At 3.1 s "land" has run for 0.1 s, and 0.1 / 0.5 of -10 is -2.
    EXPECT_NEAR(node->getPose().bones[1].y, 10 - 2, 1e-3f);
}

TEST_F(SkeletonAnimationTest, MixCrossFadesAndTimeScaleApplies) {
    auto node = hero();
    ASSERT_TRUE(node);
    // Applies to the change from "idle" to "run" only; the opposite direction gets its own mix
    // further down.
    node->setMix("idle", "run", 0.2f);
    node->setAnimation(0, "idle", true);
    node->update(0.5f);
    EXPECT_NEAR(armRotation(*node), 90, 1e-3f);
    node->setAnimation(0, "run", false);
    EXPECT_EQ(node->getCurrentName(), "run");
    // Halfway through the fade: "idle" at 0.6 s says 72, "run" (stepped) says 180.
    node->update(0.1f);
    // "idle" keeps moving while it fades out, 90 - 18 = 72, and the mean of 72 and 180 is 126.
    EXPECT_NEAR(armRotation(*node), 126, 1e-3f);
    // "idle" does not key the colour, so it contributes the setup alpha of 1. "run" is a quarter
    // of the way from 0 to 1.
    EXPECT_NEAR(node->getPose().slots[1].color.a, (1 + 0.25f) / 2, 1e-4f);
    // Fade over: "run" alone, 0.3 s in, with its hat.
    node->setTimeScale(2);
    // Counts as 0.2 s at double speed, which brings "run" to 0.3 s. The stepped curve still holds
    // 180, and the alpha is 0.3 / 0.4 = 0.75.
    node->update(0.1f);
    EXPECT_NEAR(armRotation(*node), 180, 1e-3f);
    // An index into the slot's drawable attachments, set by the key at 0.2 s.
    EXPECT_EQ(node->getPose().slots[2].attachment, 0);
    EXPECT_NEAR(node->getPose().slots[1].color.a, 0.75f, 1e-4f);
    // Held at its last key after the end, since it plays once.
    node->update(5);
    EXPECT_NEAR(armRotation(*node), -90, 1e-3f);

    // Without a mix the switch is immediate, and the fade goes the short way round.
    node->setMix("run", "idle", 0.2f);
    node->setAnimation(0, "idle", true);
    // The time scale of 2 still applies, so 0.05 s advances both "idle" and the 0.2 s fade by 0.1
    // s.
    node->update(0.05f);  // idle 0.1 s in: 18; run held at -90 (270); halfway between the short way: -36
    // Folds the angle into -180 to 180, because the same direction may be held as -36 or as 324.
    EXPECT_NEAR(std::remainder(armRotation(*node), 360.0f), -36, 1e-3f);
}

TEST_F(SkeletonAnimationTest, UnknownAnimationChangesNothingAndIsLoggedOnce) {
    auto node = hero();
    ASSERT_TRUE(node);
    node->setAnimation(0, "idle", true);
    testing_support::LogCapture log;
    EXPECT_FALSE(node->setAnimation(0, "fly", true));
    // Gives the same refusal as setAnimation but adds no second log line, since the name has
    // already been reported.
    EXPECT_FALSE(node->addAnimation(0, "fly", true));
    EXPECT_EQ(node->getCurrentName(), "idle");
    EXPECT_EQ(log.count("fly"), 1);
    // Track numbers outside the accepted range are refused at both ends, and reading such a track
    // yields nothing.
    EXPECT_FALSE(node->setAnimation(-1, "idle", true));
    EXPECT_FALSE(node->setAnimation(1000, "idle", true));
    EXPECT_FALSE(node->getCurrent(1000));
}

TEST_F(SkeletonAnimationTest, DrawsRegionsWithTintOpacityAndMirror) {
    auto node = hero();
    ASSERT_TRUE(node);
    // One load for the single atlas page, made while the node is created, before anything is
    // drawn.
    EXPECT_EQ(loaded, std::vector<std::string>{"hero.png"});
    node->setPosition(100, 0);
    node->setColor(Color3B(128, 128, 128));
    node->setOpacity(128);
    RecordingRenderer renderer;
    node->visit(renderer, VisitState{});
    // The hat slot shows nothing in the setup pose.
    ASSERT_EQ(renderer.entries().size(), 2u);
    // `body` and `arm` refer into the recorded list, so neither may be read once the renderer is
    // cleared below.
    const QuadCommand& body = renderer.entries()[0].quad;
    EXPECT_EQ(body.texture, texture.get());
    EXPECT_EQ(body.textureRect, Rect(0, 0, 20, 40));
    // Vertex 0 is the bottom-left corner and vertex 2 the top-right. The 20 x 40 body is centred
    // on its bone at (0, 10), spanning -10 to 10 and -10 to 30 before the node's x of 100 is
    // added.
    expectNear(body.vertices[0], Vec2(90, -10));
    expectNear(body.vertices[2], Vec2(110, 30));
    EXPECT_EQ(body.color, Color4B(128, 128, 128, 128));
    // The arm's packed picture sits 1 pixel into its 12-pixel original, centred 10 right of the body bone.
    const QuadCommand& arm = renderer.entries()[1].quad;
    EXPECT_TRUE(arm.rotated);
    EXPECT_EQ(arm.textureRect, Rect(20, 0, 4, 10));
    // The 12-wide original spans 104 to 116. Skipping the trimmed pixel, the 10 packed ones span
    // 105 to 115; the height of 4 around y = 10 gives 8 to 12.
    expectNear(arm.vertices[0], Vec2(105, 8));
    expectNear(arm.vertices[2], Vec2(115, 12));
    // The slot's own red is multiplied by the node's grey, so only red survives, at 128.
    EXPECT_EQ(arm.color, Color4B(128, 0, 0, 128));

    // Facing left: mirrored about the node's position.
    node->setRotation3D(Vec3(0, 180, 0));
    renderer.clear();
    node->visit(renderer, VisitState{});
    ASSERT_EQ(renderer.entries().size(), 2u);
    // Vertex 0 stays the same corner of the picture, so mirroring carries it from 10 left of the
    // node to 10 right.
    expectNear(renderer.entries()[0].quad.vertices[0], Vec2(110, -10));
    expectNear(renderer.entries()[1].quad.vertices[2], Vec2(85, 12));

    node->setVisible(false);
    renderer.clear();
    node->visit(renderer, VisitState{});
    EXPECT_TRUE(renderer.entries().empty());
}

TEST_F(SkeletonAnimationTest, ScreenshotShowsThePosedPicturesFacingEitherWay) {
    using namespace testing_support;
    // The page: the body region blue, the arm region (stored turned counter-clockwise, so its tip is
    // at the top) white at the tip and grey at the shoulder, the rest clear.
    std::vector<uint8_t> px(64 * 64 * 4, 0);
    // Fills a rectangle in page pixels with y counted down from the top, as in the atlas.
    auto fill = [&](int x0, int y0, int w, int h, Color4B c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = &px[size_t(y * 64 + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
    };
    fill(0, 0, 20, 40, Color4B(0, 0, 255, 255));
    fill(20, 0, 4, 5, Color4B::WHITE);
    fill(20, 5, 4, 5, Color4B(128, 128, 128, 255));
    // Saved under the page name from the atlas, in the folder already on the search path.
    ASSERT_TRUE(Image::createWithPixels(64, 64, px)->saveToFile(dir.file("hero.png")));
    SkeletonAnimation::setTextureLoader(nullptr);
    auto node = hero();
    ASSERT_TRUE(node);
    // Puts the body at x 40 to 60, y 10 to 50. The arm starts at (55, 30), its grey half reaching
    // x = 60 and its white tip x = 65.
    node->setPosition(50, 20);
    const Color4B BLUE(0, 0, 255, 255), RED = Color4B::RED, DARK_RED(128, 0, 0, 255), BLACK = Color4B::BLACK;
    struct Probe {
        int x, y;
        Color4B color;
    };
    auto check = [&](const char* name, std::initializer_list<Probe> probes) {
        auto renderer = renderTree(*node, 100, 80);
        // Leaves only this lambda when it fails, so the test carries on with the next picture.
        ASSERT_TRUE(renderer);
        auto image = renderer->readPixels();
        keepForInspection(*image, name);
        for (const Probe& p : probes)
            EXPECT_TRUE(closeTo(pixelAt(*image, p.x, p.y), p.color))
                << name << " " << p.x << "," << p.y << " is " << describe(pixelAt(*image, p.x, p.y));
    };
    // The red slot colour tints the arm, right of the body; at 0.5 s into "idle" it points up.
    check("skeleton_setup", {{45, 30, BLUE}, {57, 30, DARK_RED}, {63, 30, RED}, {70, 30, BLACK}, {37, 30, BLACK}});
    node->setAnimation(0, "idle", true);
    // The arm now points straight up from (55, 30) to y = 40, which empties the place at x = 63
    // where its tip was.
    node->update(0.5f);
    check("skeleton_idle", {{55, 32, DARK_RED}, {55, 38, RED}, {63, 30, BLACK}});
    node->clearTracks();
    node->setRotation3D(Vec3(0, 180, 0));
    // Mirrored about x = 50, the arm's probes move from 57 to 43 and from 63 to 37.
    check("skeleton_left", {{45, 30, BLUE}, {43, 30, DARK_RED}, {37, 30, RED}, {63, 30, BLACK}});
}

TEST_F(SkeletonAnimationTest, PlaysHeadlessInARunningScene) {
    auto node = hero();
    ASSERT_TRUE(node);
    Director* director = Director::getInstance();
    auto scene = Scene::create();
    scene->addChild(node);
    director->runWithScene(scene);
    node->setAnimation(0, "land", false);
    node->addAnimation(0, "idle", true);
    // "land" ends at 0.5 s, which leaves "idle" 0.1 s in, at 18 degrees.
    for (int frame = 0; frame < 36; ++frame) director->step(1.0f / 60);  // 0.6 s
    EXPECT_EQ(node->getCurrentName(), "idle");
    // The arm turns 180 degrees a second, 3 in one frame, so half a degree allows for rounding
    // over 36 steps but not for a lost frame.
    EXPECT_NEAR(armRotation(*node), 18, 0.5f);
    // Tinted black and faded out by actions, as when the hero dies.
    node->runAction(TintTo::create(0.1f, Color3B::BLACK));
    node->runAction(FadeTo::create(0.1f, 0));
    // About 0.17 s, enough for both 0.1 s actions to finish.
    for (int frame = 0; frame < 10; ++frame) director->step(1.0f / 60);
    RecordingRenderer renderer;
    node->visit(renderer, VisitState{});
    ASSERT_EQ(renderer.entries().size(), 2u);
    // Both pictures are still submitted at opacity 0, and the black tint also removes the arm's
    // red.
    EXPECT_EQ(renderer.entries()[1].quad.color, Color4B(0, 0, 0, 0));
    // Off the stage it stops.
    float before = armRotation(*node);
    node->removeFromParent();
    // Were the node still updated, this step would swing the arm by nearly 40 degrees.
    director->step(0.25f);
    EXPECT_FLOAT_EQ(armRotation(*node), before);
    // The director lasts as long as the process, so it is released here to keep this scene out of
    // later tests.
    Director::freeInstance();
}
