/*
 * Launches the application on the fixture's small content tree and checks what start-up leaves
 * behind: search paths, service order, design size, profile and host messages. Further tests
 * follow the splash to the first screen, answer the package id request and move the application to
 * the background and back. Frames advance only when a test steps the director, so delays can be
 * checked by counting frames.
 */
#include "app/game_application.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/inter_scene.hpp"
#include "app/splash_scene.hpp"
#include "data/profile_manager.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/core/notification_center.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"
#include "progression/level_manager.hpp"
#include "progression/progression_catalogues.hpp"
#include "screens/menu/menu_scene.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"
#include "tests/app/app_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/render_probe.hpp"

using Lirana::VisibleView;

namespace {

class GameApplicationTest : public testing::Test {
protected:
    // ASSERT_TRUE needs a function returning void. A failure ends only launch(), and the calling
    // test goes on.
    void launch() { ASSERT_TRUE(app.applicationDidFinishLaunching()); }
    // The first layer of the running scene, once no transition runs.
    template <typename T>
    T* shownLayer() {
        engine::Scene* scene = fx.director.scene();
        // Gives null during a transition, for an empty scene and for a layer of another type, so
        // tests can call it each frame until the screen they expect appears.
        if (!scene || fx.director.director().isInTransition() || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }

    // The menu's buttons, so the default first screen can be built on the small content tree.
    static void addMenuPictures() {
        for (const char* name : {"aero-btnplay-normal.png", "aero-btnplay-pressed.png", "aero-btnsettings-normal.png",
                                 "aero-btnsettings-pressed.png", "aero-btnrate-normal.png", "aero-btnrate-pressed.png"})
            engine::SpriteFrameCache::getInstance().addSpriteFrame(
                engine::SpriteFrame::create(testing_support::solidTexture(8, 8, engine::Color4B::WHITE),
                                            engine::Rect(0, 0, 8, 8)),
                name);
    }

    // Declared before the application, so it is built first and destroyed last; the application
    // does not outlive the host and director it works with.
    app_testing::AppFixture fx;
    GameApplication app;
};

TEST_F(GameApplicationTest, LaunchSetsFilesServicesFrameAndDesignInOrder) {
    // Replaces the fixture's 960 by 640 frame, so the sizes checked below must come from the
    // launch itself.
    fx.director.director().setFrameSize(engine::Size(1920, 1080));
    std::vector<std::string> order;
    app.addServiceAttacher([&] {
        // The bridge is attached before every later service.
        order.push_back(NativeMessageUtils::getInstance()->getParent() ? "bridge attached" : "bridge missing");
    });
    app.addServiceAttacher([&] {
        // The back-key stack comes after every added service.
        order.push_back(Lirana::BackKeyUtils::peekInstance() ? "back keys early" : "second");
    });
    launch();

    const std::string root = fx.content.path();
    std::vector<std::string> expected{root};
    for (const char* folder : {"Character", "BG", "Misc", "Story", "UI", "Data", "Missions", "Sounds", "fonts", "fx"})
        expected.push_back(root + folder + "/");
    // The comparison covers the order too: the root first, then the folders as listed.
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), expected);

    EXPECT_EQ(order, (std::vector<std::string>{"bridge attached", "second"}));
    engine::Director& director = fx.director.director();
    EXPECT_EQ(NativeMessageUtils::getInstance()->getParent(), director.getNotificationNode());
    EXPECT_EQ(Lirana::BackKeyUtils::getInstance()->getParent(), director.getNotificationNode());
    // The interval is a float widened to double. Rounding makes it differ slightly from the double
    // 1.0 / 60, and the second check makes sure the float value is the one in use.
    EXPECT_EQ(director.getAnimationInterval(), static_cast<double>(1.0f / 60.0f));
    EXPECT_NE(director.getAnimationInterval(), 1.0 / 60);

    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded("mirelres.plist"));

    // 16:9 is wider than 3:2: the height is kept, the width widens.
    EXPECT_FLOAT_EQ(director.getWinSize().height, 640);
    // 1920 * 640 / 1080 is about 1137.78, and half of that is the centre of 568.9 checked below.
    EXPECT_NEAR(director.getWinSize().width, 1920 * 640 / 1080.0f, 0.01);
    EXPECT_FLOAT_EQ(VisibleView::_x, 0);
    EXPECT_NEAR(VisibleView::_centerX, 568.9, 0.1);

    // A fresh installation's profile is loaded; the package id is asked for with no payload.
    EXPECT_TRUE(ProfileManager::getInstance()->getMusic());
    // Asserted, because the next line dereferences the last message and there must be one. "null"
    // is the JSON text of an empty value.
    ASSERT_EQ(fx.host.count(NativeMessages::PACKAGE_ID_REQUEST), 1u);
    EXPECT_EQ(fx.host.last(NativeMessages::PACKAGE_ID_REQUEST)->parameters, "null");
    fx.director.step();
    EXPECT_NE(shownLayer<SplashScene>(), nullptr);
}

TEST_F(GameApplicationTest, LaunchReadsTheProfileOnceSoItsWarningShowsOnce) {
    // Drops any profile already in memory, so the launch has to read the broken file written next.
    ProfileManager::freeInstance();
    fx.writable.write(ProfileManager::FILE_NAME, "not a profile");
    testing_support::LogCapture log;
    launch();
    // A second read during the launch would log the warning twice. The unreadable text must also
    // survive under the other file name.
    EXPECT_EQ(log.count("profile: profile.edt cannot be read"), 1);
    EXPECT_EQ(fx.writable.read(ProfileManager::BAD_FILE_NAME), "not a profile");
}

TEST_F(GameApplicationTest, TheDesignKeepsItsSizeOnACroppedScreen) {
    fx.director.director().setFrameSize(engine::Size(1024, 768));
    launch();
    EXPECT_EQ(fx.director.director().getWinSize(), engine::Size(960, 640));
    // A 4:3 screen is narrower than the 3:2 design, so the height fills it: 768 / 640 is a scale
    // of 1.2, and 1024 / 1.2 leaves 853.33 visible. The remaining 106.67 is split between both
    // sides, which gives 53.33.
    EXPECT_NEAR(VisibleView::_x, 53.33, 0.01);
    EXPECT_NEAR(VisibleView::_width, 853.33, 0.01);
    EXPECT_FLOAT_EQ(VisibleView::_y, 0);
}

TEST_F(GameApplicationTest, PackageIdRepliesAreTakenOnlyWhenTheyAreMaps) {
    struct Case {
        const char* reply;
        const char* expected;
    };
    // The cases run in order on one application, so each starts from the package the previous one
    // left. The first sets it, the next three must leave it alone and the last empties it.
    const Case cases[] = {
        {R"({"pid":"org.example.game"})", "org.example.game"},
        {R"("org.example.other")", "org.example.game"},  // not a map: unchanged
        {R"([1,2])", "org.example.game"},
        {R"({"pid":7})", "org.example.game"},  // a wrong type: dropped
        {R"({"other":1})", ""},                // a map without the entry: empty
    };
    testing_support::LogCapture log;
    launch();
    EXPECT_EQ(GameApplication::getMyPackage(), "");
    for (const auto& c : cases) {
        fx.host.sendMessage(NativeMessages::PACKAGE_ID_REPLY, c.reply);
        // The bridge takes the reply from the port in its update() and runs the callback as an
        // action, so the answer may need a second frame.
        fx.director.step(2);
        EXPECT_EQ(GameApplication::getMyPackage(), c.expected) << c.reply;
    }
    // The bare string and the array are the two replies that are not maps; the number under "pid"
    // gives the single type warning.
    EXPECT_EQ(log.count("package id: the reply is not a map"), 2);
    EXPECT_EQ(log.count("\"pid\" is not a string"), 1);
}

TEST_F(GameApplicationTest, BackgroundPausesAndForegroundAsksForOfferWallPoints) {
    launch();
    int paused = 0;
    engine::NotificationCenter::getInstance()->addObserver(this, GameApplication::PAUSED_NOTIFICATION,
                                                           [&](engine::Ref*) {
                                                               // The loop is already stopped when listeners hear it.
                                                               EXPECT_FALSE(fx.director.director().isAnimating());
                                                               ++paused;
                                                           });
    app.applicationDidEnterBackground();
    EXPECT_EQ(paused, 1);
    // Going to the background must not ask for points, so the one request counted later belongs to
    // the return.
    EXPECT_EQ(fx.host.count(NativeMessages::GET_TAPJOY_POINTS), 0u);

    app.applicationWillEnterForeground();
    EXPECT_TRUE(fx.director.director().isAnimating());
    ASSERT_EQ(fx.host.count(NativeMessages::GET_TAPJOY_POINTS), 1u);
    EXPECT_EQ(fx.host.last(NativeMessages::GET_TAPJOY_POINTS)->parameters, "null");
    EXPECT_EQ(paused, 1);
    // The observer refers to the local counter, so it has to be removed before the test returns.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

TEST_F(GameApplicationTest, LaunchConnectsTheCataloguesAndTheBackgroundSaves) {
    launch();
    EXPECT_TRUE(LevelManager::hasInstance()) << "the profile's load went through the world catalogue";
    ProfileManager::getInstance()->getGold().setValue(77);
    app.applicationDidEnterBackground();
    // Dropping the instance forces a new load from disk, so 77 can only come back if the
    // background step saved it.
    ProfileManager::freeInstance();
    EXPECT_EQ(ProfileManager::getInstance()->getGold().getValue(), 77) << "saved as it went to the background";
    // The catalogues and providers set by the launch are not among the calls in resetProcess(), so
    // this test clears them itself.
    progression::freeCatalogues();
    ProfileManager::setCatalogueProviders(nullptr, nullptr);
    ProfileManager::setCarriedProvider(nullptr);
}

TEST_F(GameApplicationTest, TheSplashLoadsTheInterfaceSheetsThenShowsTheFirstScreen) {
    int built = 0;
    app.setFirstScreenFactory([&] {
        ++built;
        auto scene = engine::Scene::create();
        scene->addChild(engine::Layer::create());
        return scene;
    });
    launch();
    // Only a bare pointer is kept. Holding a reference here would keep the splash picture alive
    // and could disturb the check at the end.
    auto* splashTexture =
        engine::TextureCache::getInstance().getTextureForKey(fx.content.file("BG/splash-960.png")).get();
    ASSERT_NE(splashTexture, nullptr);

    // 29 frames at 60 a second are about 0.483 seconds, so neither the sheets nor the image groups
    // may have been touched yet.
    fx.director.step(29);  // under half a second
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded("ui.plist"));
    EXPECT_TRUE(fx.groups->calls.empty());

    int frames = 29;
    // The limit of 40 frames makes a splash that never loads fail the check below instead of
    // looping forever.
    while (!engine::SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded("ui.plist") && frames < 40) {
        fx.director.step(1);
        ++frames;
    }
    // Half a second is 30 frames; one frame either way allows for rounding in the summed time.
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_EQ(fx.groups->calls, (std::vector<std::string>{"unload all", "load ui"}));
    EXPECT_EQ(built, 0);  // one action step later
    fx.director.step(1);
    EXPECT_EQ(built, 1);

    // Time for the change of scene to end, since shownLayer() gives null during a transition. The
    // splash picture must have left the cache by then.
    fx.director.advance(0.15f);
    EXPECT_NE(shownLayer<engine::Layer>(), nullptr);
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey(fx.content.file("BG/splash-960.png")), nullptr);
}

TEST_F(GameApplicationTest, ByDefaultTheMenuFollowsTheSplash) {
    addMenuPictures();
    launch();
    bool sawLoading = false;
    // Waits at most 120 frames, about two seconds, and looks at every frame on the way, because a
    // loading scene might show only briefly.
    for (int i = 0; i < 120 && !shownLayer<MenuScene>(); ++i) {
        fx.director.step();
        sawLoading = sawLoading || dynamic_cast<InterScene*>(fx.director.scene());
    }
    EXPECT_FALSE(sawLoading) << "the splash has loaded the interface; no loading scene between";
    EXPECT_NE(shownLayer<MenuScene>(), nullptr);
    // The interface sheets stay.
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded("ui.plist"));
    // A single "load ui" shows that the menu did not load the interface a second time.
    EXPECT_EQ(fx.groups->calls, (std::vector<std::string>{"unload all", "load ui"}));
}

TEST_F(GameApplicationTest, AFirstScreenThatCannotBeBuiltGivesTheMenu) {
    testing_support::LogCapture log;
    addMenuPictures();
    // The factory answers with a null scene, which must lead to the menu and a log entry, not to
    // an empty screen.
    app.setFirstScreenFactory([] { return engine::RefPtr<engine::Scene>(); });
    launch();
    // Covers the splash's half second and the change of scene after it.
    fx.director.advance(0.8f);
    EXPECT_NE(shownLayer<MenuScene>(), nullptr);
    EXPECT_TRUE(log.contains("could not be built"));
}

}  // namespace
