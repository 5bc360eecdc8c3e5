/*
 * Drives the change from one screen to the next through the loading scene, frame by frame, and
 * checks the order of its steps: fade in, switch of sprite sheets and image groups, building of
 * the next screen, fade to it. A test starts a change with run, puts a scene from create on the
 * director itself, or calls switchResources directly. Results are read from the director's running
 * scene, the shared sprite frame cache and the group calls that the fixture records. The change
 * advances only while the director is stepped, so each check holds for the exact frame reached so
 * far.
 */
#include "app/inter_scene.hpp"

#include <gtest/gtest.h>

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/image_manager.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "lirana/visible_view.hpp"
#include "tests/app/app_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/render_probe.hpp"

using Lirana::VisibleView;

namespace {

using Sheets = std::vector<std::string>;

// A screen of a named kind; counts how often it was built.
struct ScreenKind {
    std::string name;
    int built = 0;
    bool fails = false;
    // The returned function keeps a pointer to this object, so the object must outlive the calls
    // made to it. In return, the count and the fails flag stay connected to a factory that was
    // already handed over.
    SceneFactory factory() {
        return [this]() -> engine::RefPtr<engine::Scene> {
            // Counted before the failure check, so a failed attempt is counted as well.
            ++built;
            if (fails) return nullptr;
            auto scene = engine::Scene::create();
            scene->setName(name);
            return scene;
        };
    }
};

class InterSceneTest : public testing::Test {
protected:
    void SetUp() override { fx.useContentFolders(); }
    engine::SpriteFrameCache& frames() { return engine::SpriteFrameCache::getInstance(); }
    engine::Director& director() { return fx.director.director(); }
    // Null while something else is running, such as the transition during a fade;
    // untilLoadingShown uses this to notice the end of the fade.
    InterScene* loading() { return dynamic_cast<InterScene*>(director().getRunningScene()); }
    // Gives an empty name during a transition, so a match with a screen's name also proves that
    // the fade to it has ended.
    std::string shown() {
        auto* scene = director().getRunningScene();
        return scene && !director().isInTransition() ? scene->getName() : std::string();
    }
    // Frames until the fade into the loading scene is over.
    void untilLoadingShown() {
        // Bounded, so that a fade that never ends fails the assertion below instead of hanging the
        // test.
        for (int i = 0; i < 60 && !loading(); ++i) fx.director.step();
        ASSERT_NE(loading(), nullptr);
    }

    app_testing::AppFixture fx;
};

TEST_F(InterSceneTest, ResourcesSwitchAfterTheFadeAndTheNextScreenComesOneStepLater) {
    ScreenKind level{"level"};
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui.plist"));
    // The first list is loaded, the second is unloaded, and the last argument names the image
    // group to load.
    InterScene::run(level.factory(), {"game.plist"}, {"ui.plist"}, "game");

    fx.director.step(6);  // the 0.2 s fade is not over
    EXPECT_TRUE(director().isInTransition());
    EXPECT_TRUE(frames().isSpriteFramesWithFileLoaded("ui.plist"));
    EXPECT_TRUE(fx.groups->calls.empty());

    untilLoadingShown();
    EXPECT_TRUE(loading()->hasSwitchedResources());
    EXPECT_FALSE(frames().isSpriteFramesWithFileLoaded("ui.plist"));
    EXPECT_TRUE(frames().isSpriteFramesWithFileLoaded("game.plist"));
    EXPECT_EQ(fx.groups->calls, (Sheets{"unload all", "load game"}));
    // The factory runs only after the switch, so a screen can rely on the new sheets while it is
    // being built.
    EXPECT_EQ(level.built, 0);

    fx.director.step();
    EXPECT_EQ(level.built, 1);
    fx.director.advance(0.1f);
    EXPECT_EQ(shown(), "level");
}

TEST_F(InterSceneTest, WithoutListsOnlyTheLoadingScreenAndTheFadesAreShown) {
    ScreenKind menu{"menu"};
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui.plist"));
    // The size is compared as well because it also shows frames added to or dropped from a sheet
    // that the test does not name.
    const size_t before = frames().size();
    InterScene::run(menu.factory());
    untilLoadingShown();
    ASSERT_NE(loading()->getIcon(), nullptr);
    fx.director.advance(0.2f);
    EXPECT_EQ(shown(), "menu");
    EXPECT_EQ(menu.built, 1);
    EXPECT_TRUE(frames().isSpriteFramesWithFileLoaded("ui.plist"));
    EXPECT_EQ(frames().size(), before);
    EXPECT_TRUE(fx.groups->calls.empty());
}

TEST_F(InterSceneTest, AMisspeltBatchKeyStillSwitchesScreensWithoutTouchingSheets) {
    ScreenKind menu{"menu"};
    // With game.plist loaded and ui.plist not, a load under the first key or an unload under the
    // second would change the cache.
    ASSERT_TRUE(frames().addSpriteFramesWithFile("game.plist"));
    const size_t before = frames().size();
    InterScene::run(menu.factory(), GameApplication::getBatchList("iu"), GameApplication::getBatchList("gmae"), "");
    fx.director.advance(0.5f);
    EXPECT_EQ(shown(), "menu");
    EXPECT_TRUE(frames().isSpriteFramesWithFileLoaded("game.plist"));
    EXPECT_FALSE(frames().isSpriteFramesWithFileLoaded("ui.plist"));
    EXPECT_EQ(frames().size(), before);
    EXPECT_TRUE(fx.groups->calls.empty());
}

TEST_F(InterSceneTest, TheImageCatalogueLoadsAGroupFromTheSheetsJustAdded) {
    // Clears the group handler; the ImageManager lookups below then show the groups being loaded
    // and unloaded.
    ImageGroups::set(nullptr);
    // Each group holds one image of its own, so looking up "hero" or "star" tells which group is
    // loaded.
    auto encoded = Lirana::DataUtils::encodeText(
        GameConfig::getDataKey(), R"({"ui": {"star": {"name": "ui/star"}}, "game": {"hero": {"name": "char-idle"}}})");
    ASSERT_TRUE(encoded);
    fx.content.write("images.edt", std::string(encoded->begin(), encoded->end()));
    testing_support::LogCapture log;

    InterScene::switchResources({"game.plist"}, {}, "game");
    ASSERT_NE(ImageManager::getInstance()->getImage("hero"), nullptr);
    EXPECT_NE(ImageManager::getInstance()->createImage("hero")->getTexture(), nullptr);

    InterScene::switchResources({"ui.plist"}, {"game.plist"}, "ui");
    EXPECT_EQ(ImageManager::getInstance()->getImage("hero"), nullptr);
    ASSERT_NE(ImageManager::getInstance()->getImage("star"), nullptr);
    EXPECT_NE(ImageManager::getInstance()->createImage("star")->getTexture(), nullptr);
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(InterSceneTest, TheIconEntersFromJustBelowTheVisibleArea) {
    struct Case {
        float width, height;
        int policy;
        // At 1920 x 1080 the scale is 2, so 540 of the 640 design units in height are visible and
        // (640 - 540) / 2 = 50 are cut off at the bottom.
        float visibleBottom;
    };
    const float half = app_testing::AppFixture::ICON_SIZE / 2.0f;
    // 4:3 under the game's policy crops the sides; a wide screen under policy 0 crops top and bottom.
    for (const Case& c : {Case{1024, 768, 1, 0}, Case{1920, 1080, 0, 50}, Case{960, 640, 1, 0}}) {
        fx.useScreen(c.width, c.height, c.policy);
        ASSERT_NEAR(VisibleView::_y, c.visibleBottom, 0.01) << c.width;
        auto scene = InterScene::create([] { return engine::Scene::create(); }, {}, {}, "");
        ASSERT_NE(scene->getIcon(), nullptr);
        const engine::Vec2 start = scene->getIcon()->getPosition();
        EXPECT_FLOAT_EQ(start.x, VisibleView::_centerX);
        EXPECT_FLOAT_EQ(start.y, VisibleView::_y - half) << c.width;
        // Its top edge touches the bottom row of the screen.
        const engine::Vec2 top = director().convertDesignToFramePixel(engine::Vec2(start.x, start.y + half));
        // Frame pixels count downwards from the top, so the lower edge of the screen is at y =
        // height.
        EXPECT_NEAR(top.y, c.height, 0.5) << c.width;

        // It moves while the fade into the loading scene runs and is in place when the fade ends.
        director().replaceScene(scene, InterScene::FADE_IN);
        fx.director.advance(0.1f);
        // Halfway through the 0.2 s fade the icon has covered more than half of its way, so it
        // starts faster than an even movement would.
        EXPECT_GT(scene->getIcon()->getPositionY(), start.y + (VisibleView::_centerY - start.y) * 0.5f);
        for (int i = 0; i < 30 && !scene->hasSwitchedResources(); ++i) fx.director.step();
        EXPECT_EQ(scene->getIcon()->getPosition(), engine::Vec2(VisibleView::_centerX, VisibleView::_centerY));
        // Lets the change to the empty scene finish before the next case sets another screen size.
        fx.director.advance(0.2f);
    }
}

TEST_F(InterSceneTest, OnACroppedScreenTheIconIsOutOfSightFirstAndCentredAfterTheFade) {
    fx.useScreen(1024, 768);
    auto scene = InterScene::create([] { return engine::Scene::create(); }, {}, {}, "");
    const engine::AffineTransform toFrame = director().getDesignToFrameTransform();
    // Counts the pixels of one row whose red value is 40, which the black background cannot
    // produce. Row 0 is the bottom one, and row 384 is the middle of 768.
    auto iconPixels = [&](int row) {
        auto target = testing_support::renderTree(*scene, 1024, 768, engine::Color4B::BLACK, toFrame);
        auto picture = target->readPixels();
        int count = 0;
        for (int x = 0; x < 1024; ++x)
            if (testing_support::pixelAt(*picture, x, row).r == 40) ++count;
        return count;
    };
    EXPECT_EQ(iconPixels(0), 0);  // the bottom row of the screen
    director().replaceScene(scene, InterScene::FADE_IN);
    for (int i = 0; i < 30 && !scene->hasSwitchedResources(); ++i) fx.director.step();
    // Scaled by 1.2 on this screen: 48 pixels across the middle row.
    EXPECT_EQ(iconPixels(384), 48);
    EXPECT_EQ(iconPixels(0), 0);
}

TEST_F(InterSceneTest, AFactoryThatFailsFallsBackToThePreviousKindOfScreen) {
    testing_support::LogCapture log;
    ScreenKind menu{"menu"}, level{"level"};
    level.fails = true;
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui.plist"));
    // Registers the menu and its group as the screen to return to; without this the failed factory
    // would leave only the loading scene.
    InterScene::setShownScreen(menu.factory(), "ui");

    InterScene::run(level.factory(), {"game.plist"}, {"ui.plist"}, "game");
    // Long enough for both the failed change and the change back to the menu.
    fx.director.advance(0.6f);
    EXPECT_EQ(level.built, 1);
    EXPECT_EQ(menu.built, 1);
    EXPECT_EQ(shown(), "menu");
    EXPECT_TRUE(log.contains("could not be built"));
    // The menu's resources are back.
    EXPECT_TRUE(frames().isSpriteFramesWithFileLoaded("ui.plist"));
    EXPECT_FALSE(frames().isSpriteFramesWithFileLoaded("game.plist"));
    // The factory is asked only after the switch, so the level's group is loaded before the
    // failure shows and has to be replaced again.
    EXPECT_EQ(fx.groups->calls, (Sheets{"unload all", "load game", "unload all", "load ui"}));

    // The fallback is still the menu: the failed kind never became the shown one.
    InterScene::run(level.factory());
    fx.director.advance(0.6f);
    EXPECT_EQ(menu.built, 2);
    EXPECT_EQ(shown(), "menu");
}

TEST_F(InterSceneTest, WithNothingToFallBackToTheLoadingScreenStays) {
    testing_support::LogCapture log;
    ScreenKind broken{"broken"};
    broken.fails = true;
    InterScene::run(broken.factory());
    fx.director.advance(1.0f);
    EXPECT_NE(loading(), nullptr);
    EXPECT_FALSE(director().isInTransition());
    // A single message after a whole second shows that the attempt is not repeated in every frame.
    EXPECT_EQ(log.count("could not be built either"), 1);
}

}  // namespace
