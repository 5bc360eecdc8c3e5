// The built demo pack read by the real engine: its sheets, its hero, and pictures of both to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;

namespace {

// These tests load built content through the engine and check both its data and its rendered
// pixels. The fixture registers the content folders and a skeleton texture loader before each
// test, then releases the shared engine instances afterwards. Most tests build a small node tree,
// render it off a known background, read the pixels back and count those that meet a colour rule.
// Some also keep the image for a person to inspect, so the layout serves both the eye and the
// pixel checks.
const char* const FOLDERS[] = {"Character", "BG", "Misc", "Story", "UI", "Data", "Missions", "Sounds", "fonts", "fx"};

// Setup and teardown work on process-wide instances, so a test must load the sheets it needs
// itself and cannot rely on what an earlier test loaded.
class DemoPackTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string root = std::string(PLATFORMER_BINARY_DIR) + "/content/";
        // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs.
        ASSERT_TRUE(std::filesystem::is_directory(root)) << "build the content target first";
        // With each folder on the search path, the tests can name files bare, such as "ui.plist",
        // without saying which folder holds them.
        for (const char* f : FOLDERS) FileUtils::getInstance().addSearchPath(root + f);
        // The loader is static, so it has to be in place before a test creates its first skeleton
        // and is cleared again in TearDown.
        SkeletonAnimation::setTextureLoader(
            [](const std::string& name) { return TextureCache::getInstance().addImage(name); });
    }
    void TearDown() override {
        SkeletonAnimation::setTextureLoader(nullptr);
        SpriteFrameCache::freeInstance();
        TextureCache::freeInstance();
        FileUtils::freeInstance();
    }

    // Opaque pixels in the image.
    static int inked(const Image& image) {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x) n += (image.pixelAt(x, y) & 0xFF) > 128;
        return n;
    }
};

}  // namespace

TEST_F(DemoPackTest, SheetsLoadWithTheirFramesAtTheDrawnSizes) {
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    for (const char* sheet : {"ui.plist", "game.plist", "mirelres.plist"}) {
        EXPECT_TRUE(cache.addSpriteFramesWithFile(sheet)) << sheet;
    }
    struct Case {
        const char* frame;
        float width, height;
    } cases[] = {{"coin0.png", 32, 32},          {"coin7.png", 32, 32},
                 {"char-walk5.png", 72, 80},     {"mob-walk3.png", 52, 48},
                 {"ui/btn-play.png", 96, 96},    {"mirel/circle.png", 64, 64},
                 {"mirel/shadow.9.png", 24, 24}, {"mirel/card-high.9.png", 16, 16}};
    for (const Case& c : cases) {
        auto frame = cache.getSpriteFrameByName(c.frame);
        // Fatal rather than an expectation, because the next line dereferences the frame.
        ASSERT_TRUE(frame) << c.frame;
        EXPECT_EQ(frame->getOriginalSize(), Size(c.width, c.height)) << c.frame;
    }
    // Nine-slice pictures keep their full size on the sheet: the slices are cut from it.
    EXPECT_EQ(cache.getSpriteFrameByName("mirel/shadow.9.png")->getRect().size, Size(24, 24));

    // The light pictures over a mid-grey, to look at: material frames, the portal flash, particle textures.
    auto root = Node::create();
    const char* frames[] = {"mirel/circle.png",        "mirel/shadow.9.png",    "mirel/card-low.9.png",
                            "mirel/card-medium.9.png", "mirel/card-high.9.png", "ui/panel.png"};
    // Sprites are placed by their centres, 100 apart: six frames land at x = 60 to 560, inside the
    // 620-wide picture.
    float x = 60;
    for (const char* f : frames) {
        auto s = Sprite::createWithSpriteFrameName(f);
        ASSERT_TRUE(s) << f;
        s->setScale(1.5f);
        s->setPosition(Vec2(x, 150));
        root->addChild(s);
        x += 100;
    }
    x = 60;
    for (const char* file : {"portal-fx.png", "particle-star.png", "particle-puff.png", "ico-loading0.png"}) {
        auto s = Sprite::create(file);
        ASSERT_TRUE(s) << file;
        s->setPosition(Vec2(x, 60));
        root->addChild(s);
        x += 110;
    }
    auto renderer = testing_support::renderTree(*root, 620, 200, Color4B(96, 96, 110, 255));
    ASSERT_TRUE(renderer);
    auto image = renderer->readPixels();
    ASSERT_TRUE(image);
    testing_support::keepForInspection(*image, "demo_light_pictures");
    // This point is the centre of the first sprite, the circle, which must come out white to
    // within 4 rather than showing the grey ground.
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 60, 150), Color4B::WHITE, 4));
}

TEST_F(DemoPackTest, HeroPlaysEveryAnimationWithAPlausibleLengthAndDrawsIt) {
    // This instance is never drawn; it only supplies animation data for the length checks and for
    // the timing of the sheet below.
    auto probe = SkeletonAnimation::createWithJsonFile("Vava.json", "Vava.atlas", 0.75f);
    ASSERT_TRUE(probe);
    const char* names[] = {"idle",         "run",           "jump",  "jump_on_wall", "land",
                           "land_to_wall", "slice_on_wall", "sleep", "sucked"};
    for (const char* name : names) {
        const auto* anim = probe->getData().findAnimation(name);
        // Stops the test on a missing name, which lets the sheet loop below dereference the same
        // lookup without checking again.
        ASSERT_TRUE(anim) << name;
        EXPECT_GE(anim->duration, 0.15f) << name;
        EXPECT_LE(anim->duration, 3.0f) << name;
    }

    // A contact sheet: one row per animation, five moments across its length.
    const float cell = 150;
    auto root = Node::create();
    root->setContentSize(Size(cell * 5, cell * 9));
    for (int row = 0; row < 9; ++row) {
        const float duration = probe->getData().findAnimation(names[row])->duration;
        for (int col = 0; col < 5; ++col) {
            // Each cell needs its own instance, since all 45 are drawn in one render, each in a
            // different pose.
            auto hero = SkeletonAnimation::createWithJsonFile("Vava.json", "Vava.atlas", 1.5f);
            ASSERT_TRUE(hero);
            ASSERT_TRUE(hero->setAnimation(0, names[row], true));
            // Samples at 0, 1/5, 2/5, 3/5 and 4/5 of the length. A 1 s animation is shown at 0,
            // 0.2, 0.4, 0.6 and 0.8 s, so the looping track never wraps back to its start.
            hero->update(duration * float(col) / 5.0f);
            // Y grows upwards, so 8 - row puts the first animation at the top: row 0 stands at y =
            // 1220 and row 8 at y = 20.
            hero->setPosition(Vec2(cell * col + cell / 2, cell * (8 - row) + 20));
            root->addChild(hero);
        }
    }
    auto renderer = testing_support::renderTree(*root, int(cell * 5), int(cell * 9), Color4B(200, 230, 255, 255));
    ASSERT_TRUE(renderer);
    auto image = renderer->readPixels();
    ASSERT_TRUE(image);
    testing_support::keepForInspection(*image, "demo_hero_animations");

    // Every cell shows a hero: the dark outline colour is found in each (the hero sucked into a
    // portal shrinks away at the end).
    for (int row = 0; row < 9; ++row) {
        // For "sucked" only the samples at 0, 1/5 and 2/5 of the length are checked.
        for (int col = 0; col < (names[row] == std::string("sucked") ? 3 : 5); ++col) {
            int dark = 0;
            // Uses the same flipped row formula as the placement, so row 0 scans y from 1200 to
            // 1349. Change both together.
            for (int y = int(cell * (8 - row)); y < int(cell * (9 - row)); ++y)
                for (int x = int(cell * col); x < int(cell * (col + 1)); ++x) {
                    Color4B c = testing_support::pixelAt(*image, x, y);
                    // The comparison adds 0 or 1. The pale background (200, 230, 255) fails all
                    // three limits, so it never counts.
                    dark += c.r < 70 && c.g < 60 && c.b < 90;
                }
            EXPECT_GT(dark, 40) << names[row] << " at " << col;
        }
    }
}

TEST_F(DemoPackTest, FramesOfAnAnimationDiffer) {
    // A walk whose frames were all alike would be a drawing mistake.
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("game.plist"));
    auto root = Node::create();
    for (int i = 0; i < 2; ++i) {
        // Picks frames 0 and 3 of the walk.
        auto s = Sprite::createWithSpriteFrameName("char-walk" + std::to_string(i * 3) + ".png");
        ASSERT_TRUE(s);
        // Centres at x = 36 and 108 give each frame its own 72-pixel half, so x and x + 72 are the
        // same spot in both drawings.
        s->setPosition(Vec2(36 + 72 * i, 40));
        root->addChild(s);
    }
    auto renderer = testing_support::renderTree(*root, 144, 80, Color4B(0, 0, 0, 0));
    auto image = renderer->readPixels();
    int differ = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 72; ++x)
            differ += !testing_support::closeTo(testing_support::pixelAt(*image, x, y),
                                                testing_support::pixelAt(*image, x + 72, y), 8);
    EXPECT_GT(differ, 100);
    // Guards against a nearly empty picture; the transparent clear colour keeps the background out
    // of the count.
    EXPECT_GT(inked(*image), 1000);
}

TEST_F(DemoPackTest, ParticleEffectsBurstWithTheirTextures) {
    // Each effect 0.15 s after it starts, on a dark ground, for a person to look at.
    const char* effects[] = {"mobdying.plist", "fxmineexplosion.plist", "fxicyexplosion.plist", "fxgoldexplosion.plist",
                             "fxvacuumexplosion.plist"};
    const float cell = 160;
    auto root = Node::create();
    for (int i = 0; i < 5; ++i) {
        auto fx = ParticleSystem::create(effects[i]);
        ASSERT_TRUE(fx) << effects[i];
        EXPECT_TRUE(fx->getTexture()) << effects[i];
        fx->setPosition(Vec2(cell * i + cell / 2, cell / 2));
        root->addChild(fx);
        // Nine fixed steps of 1/60 s make 0.15 s, independent of the real clock.
        for (int f = 0; f < 9; ++f) fx->update(1.0f / 60);
        // A burst: most of its particles are out at once, not a trickle.
        EXPECT_GE(fx->getParticleCount(), size_t(fx->getTotalParticles() / 2)) << effects[i];
    }
    auto renderer = testing_support::renderTree(*root, int(cell * 5), int(cell), Color4B(30, 30, 50, 255));
    ASSERT_TRUE(renderer);
    auto image = renderer->readPixels();
    ASSERT_TRUE(image);
    testing_support::keepForInspection(*image, "demo_particles");
    for (int i = 0; i < 5; ++i) {
        int lit = 0;
        for (int y = 0; y < int(cell); ++y)
            for (int x = int(cell * i); x < int(cell * (i + 1)); ++x) {
                Color4B c = testing_support::pixelAt(*image, x, y);
                // The ground sums to 30 + 30 + 50 = 110, well under 300, so only pixels brightened
                // by particles count.
                lit += c.r + c.g + c.b > 300;
            }
        // Each effect is judged on its own 160-pixel column, so a blank one is reported by name,
        // unless a neighbour's particles spill into it.
        EXPECT_GT(lit, 100) << effects[i];
    }
}
