/*
 * Runs the whole application on the built demo content with an empty temporary save folder and
 * drives its menu with injected touches and back-key presses. Time passes only when a test steps
 * or advances the director, so each wait in a test is a number of frames and not real time.
 * Screens are found through the running scene's children, which gives null during a transition, so
 * a pointer to the menu is fetched again after every screen change. The managers are process-wide
 * singletons: SetUp clears those that could carry old data in, and TearDown releases the rest
 * while the application and director still exist.
 */
#include "screens/menu/menu_scene.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/animation_manager.hpp"
#include "data/data_index_manager.hpp"
#include "data/encrypted_user_default.hpp"
#include "data/image_manager.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/scene/label.hpp"
#include "game/bullets/bullet_driver.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/main_game_scene.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/component_utils.hpp"
#include "host/test_host.hpp"
#include "hud/hud_driver.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/toggle_button.hpp"
#include "lirana/visible_view.hpp"
#include "progression/level_manager.hpp"
#include "progression/player_manager.hpp"
#include "progression/progression_catalogues.hpp"
#include "quenda/world.hpp"
#include "screens/alert_dialog.hpp"
#include "screens/levels/level_scene.hpp"
#include "screens/menu/settings_layer.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using engine::Vec2;

// The game launched on the built demo pack with a fresh profile in a temporary directory, stepped by
// hand: the splash, then the menu.
class MenuSceneTest : public testing::Test {
protected:
    // The search path and the save folder must be set before the launch, which reads the pack and
    // the profile through them. A failed ASSERT here makes GoogleTest skip the test body, but
    // TearDown still runs, so it has to cope with a launch that got only part of the way.
    void SetUp() override {
        const std::string root = std::string(PLATFORMER_BINARY_DIR) + "/content/";
        ASSERT_TRUE(std::filesystem::is_directory(root)) << "build the content target first";
        // Catalogues another test left behind would stand for this pack's.
        progression::freeCatalogues();
        ProfileManager::freeInstance();
        EncryptedUserDefault::purge();
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({root});
        ASSERT_TRUE(files.setWritablePath(dir.file("save")));
        host::setPort(&host);
        director.director().setFrameSize(engine::Size(960, 640));
        progression::connectProfile();
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        // At most 120 frames, two seconds at 60 frames a second. The loop ends at the first frame
        // where the menu is up and its transition is over.
        for (int i = 0; i < 120 && !menu(); ++i) director.step();
        ASSERT_NE(menu(), nullptr);
        director.advance(2.0f);  // the buttons have risen into place
    }
    void TearDown() override {
        if (GameDriver::hasInstance()) {
            // The local reference keeps the driver alive after the singleton lets go of it, so
            // clean() still has an object to work on.
            engine::RefPtr<GameDriver> d(GameDriver::getInstance());
            GameDriver::freeInstance();
            d->clean();
        }
        Quenda::World::cleanInstance();
        ComponentUtils::freeInstance();
        ComponentRegistry::resetRegistrations();
        PlayerManager::freeInstance();
        HudDriver::freeInstance();
        BulletDriver::freeInstance();
        progression::freeCatalogues();
        // These hooks are static and would outlive the profile and the catalogues freed above, so
        // they are cleared for whatever test runs next.
        ProfileManager::setCatalogueProviders(nullptr, nullptr);
        ProfileManager::setCarriedProvider(nullptr);
        ProfileManager::freeInstance();
        Lirana::BackKeyUtils::freeInstance();
        NativeMessageUtils::freeInstance();
        ImageManager::freeInstance();
        AnimationManager::freeInstance();
        SoundDriver::freeInstance();
        DataIndexManager::freeInstance();
        GameApplication::resetProcessState();
        InterScene::resetShownScreen();
        EncryptedUserDefault::purge();
        engine::SpriteFrameCache::freeInstance();
        engine::TextureCache::freeInstance();
        engine::FileUtils::freeInstance();
        // The port is a member of this fixture and is destroyed soon after TearDown, so the global
        // pointer to it must not stay behind.
        host::setPort(nullptr);
    }

    // The first child of the running scene as T, once no transition runs.
    template <typename T>
    T* shown() const {
        engine::Scene* scene = director.scene();
        // While a transition runs, a screen counts as not shown yet. Loops that wait on this
        // therefore stop only when the screen has fully arrived and can be tapped.
        if (!scene || director.director().isInTransition()) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* t = dynamic_cast<T*>(child.get())) return t;
        return nullptr;
    }
    MenuScene* menu() const { return shown<MenuScene>(); }
    // The middle is taken in the node's own space and then converted, so the position and scale of
    // the node and its parents are included: a 100 x 40 button gives the local point (50, 20). The
    // result holds for this moment only, so a moving button has to come to rest first.
    static Vec2 centreOf(engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    // Steps until the running screen is a T (through any loading scene); false after `seconds`.
    template <typename T>
    bool reach(float seconds) {
        // For 2 seconds this is at most 120 steps. The check after the loop lets a screen count
        // that arrives on the very last step.
        for (int i = 0; i < int(seconds * 60) && !shown<T>(); ++i) director.step();
        return shown<T>() != nullptr;
    }
    // Needs the menu to be on screen. The panel is looked up as a child of the scene, beside the
    // menu, and the result is null if the tap opened nothing.
    SettingsLayer* openSettings() {
        input.tap(centreOf(menu()->getSettingsButton()));
        director.advance(SettingsLayer::SHOW_SECONDS);
        return shown<SettingsLayer>();
    }

    // Members are destroyed in reverse order, so the temporary folder goes last, after the
    // application and the director that may still use it.
    testing_support::TempDir dir;
    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    host::TestHost host;
    GameApplication app;
};

TEST_F(MenuSceneTest, TheFirstPlayStartsTheFirstLevelAndLaterOnesOpenTheSelection) {
    // Pressed on the button and lifted outside it: still a start.
    input.touchDown(1, centreOf(menu()->getPlayButton()));
    input.touchUp(1, Vec2(900, 600));
    // Read with a default of true, so false can come only from a stored value. It is already there
    // before a single frame has been stepped.
    EXPECT_FALSE(EncryptedUserDefault::getBool(MenuScene::FIRST_RUN_KEY, true));
    bool sawLoading = false;
    for (int i = 0; i < 240 && !shown<MainGameScene>(); ++i) {
        director.step();
        // The loading screen is itself the running scene and not a child of one, so shown() could
        // not find it.
        sawLoading = sawLoading || dynamic_cast<InterScene*>(director.scene());
    }
    EXPECT_TRUE(sawLoading);
    auto* game = shown<MainGameScene>();
    ASSERT_NE(game, nullptr);
    LevelManager* levels = LevelManager::getInstance();
    LevelProperty* first = levels->getWorlds().front()->getLevels().front().get();
    EXPECT_EQ(levels->getCurrentLevel(), first);
    EXPECT_EQ(game->getControlMode(), ControlMode::CUSTOM);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded("game.plist"));

    // Back on a new menu (the interface sheets again): the flag stays saved, so Play opens the selection.
    InterScene::run([] { return MenuScene::createScene(false); }, GameApplication::getBatchList("ui"),
                    GameApplication::getBatchList("game"), "ui");
    ASSERT_TRUE(reach<MenuScene>(2));
    director.advance(2.0f);
    input.tap(centreOf(menu()->getPlayButton()));
    ASSERT_TRUE(reach<LevelScene>(2));
}

TEST_F(MenuSceneTest, BackAsksWhetherToQuitAndNoLeavesTheMenuAsItWas) {
    // Taken before the dialog opens. The same depth at the end shows that the dialog's back
    // handler is gone and the menu's is still in place.
    const size_t depth = Lirana::BackKeyUtils::getInstance()->getDepth();
    input.pressKey(engine::KeyCode::BACK);
    director.advance(AlertDialog::SHOW_SECONDS);
    auto* alert = shown<AlertDialog>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessageLabel()->getString(), "Do you really\nwant to quit?");
    input.tap(centreOf(alert->getNegativeButton()));
    director.advance(AlertDialog::DISMISS_SECONDS + 0.1f);
    EXPECT_EQ(shown<AlertDialog>(), nullptr);
    EXPECT_NE(menu(), nullptr);
    EXPECT_FALSE(menu()->isLeaving());
    EXPECT_EQ(Lirana::BackKeyUtils::getInstance()->getDepth(), depth);
    // Asking to quit and declining does not use up the first run, so the next Play would still
    // start the first level.
    EXPECT_TRUE(EncryptedUserDefault::getBool(MenuScene::FIRST_RUN_KEY, true));
    // The menu still answers: back asks again.
    input.pressKey(engine::KeyCode::BACK);
    EXPECT_NE(shown<AlertDialog>(), nullptr);
}

TEST_F(MenuSceneTest, RateSendsTheNativeMessage) {
    input.tap(centreOf(menu()->getRateButton()));
    EXPECT_EQ(host.count(NativeMessages::OPEN_RATE_URL), 1u);
    EXPECT_NE(menu(), nullptr);
}

TEST_F(MenuSceneTest, EachSwitchSavesItsFlagAtOnceAndMusicFollowsTheSwitch) {
    SettingsLayer* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    SoundDriver* sound = SoundDriver::getInstance();
    // The final check compares with this value instead of true, which lets the test pass on a
    // machine without sound.
    const bool audible = sound->isBgMusicPlaying();  // no audio device: nothing plays at all
    struct Case {
        const char* name;
        Lirana::ToggleButton* button;
        bool (ProfileManager::*flag)() const;
    };
    const Case cases[] = {{"music", panel->getMusicButton(), &ProfileManager::getMusic},
                          {"sounds", panel->getSoundsButton(), &ProfileManager::getSounds},
                          {"vibration", panel->getVibrationButton(), &ProfileManager::getVibration}};
    for (const Case& c : cases) {
        ASSERT_NE(c.button, nullptr) << c.name;
        // The profile is fetched anew for each use, because the loop frees the instance and an
        // older pointer would dangle.
        const bool before = (ProfileManager::getInstance()->*c.flag)();
        EXPECT_EQ(c.button->isOn(), before) << c.name << ": the switch starts as the profile says";
        input.tap(centreOf(c.button));
        EXPECT_EQ(c.button->isOn(), !before) << c.name;
        // Saved: a profile loaded from the file says the same.
        ProfileManager::freeInstance();
        EXPECT_EQ((ProfileManager::getInstance()->*c.flag)(), !before) << c.name;
        // Only the music row has an effect that can be heard. With no audio device the expectation
        // holds trivially.
        if (c.flag == &ProfileManager::getMusic) {
            EXPECT_FALSE(sound->isBgMusicPlaying());
        }
    }
    // The loop left music off, so this second tap turns it on again.
    input.tap(centreOf(panel->getMusicButton()));
    EXPECT_TRUE(ProfileManager::getInstance()->getMusic());
    EXPECT_EQ(sound->isBgMusicPlaying(), audible);
}

TEST_F(MenuSceneTest, ThePanelTakesEveryTouchBelowItAndGoesAfterClose) {
    SettingsLayer* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), SettingsLayer::Z_ORDER);
    // SHOW_SECONDS is exactly the time openSettings waits, so full scale and opacity here mean the
    // show animation fits in it.
    EXPECT_FLOAT_EQ(panel->getContent()->getScale(), 1);
    EXPECT_EQ(panel->getContent()->getOpacity(), 255);
    // The rate button lies outside the frame: the panel's blocker hears the tap instead.
    input.tap(centreOf(menu()->getRateButton()));
    EXPECT_EQ(host.count(NativeMessages::OPEN_RATE_URL), 0u);

    input.tap(centreOf(panel->getCloseButton()));
    // Closing starts with the tap, but the panel stays in the scene until CLOSE_SECONDS have
    // passed. The panel pointer is not used after that.
    EXPECT_TRUE(panel->isClosing());
    director.advance(SettingsLayer::CLOSE_SECONDS + 0.05f);
    EXPECT_EQ(shown<SettingsLayer>(), nullptr);
    input.tap(centreOf(menu()->getRateButton()));
    // The count runs over the whole test: one message in total means the blocked tap added none
    // and this one got through.
    EXPECT_EQ(host.count(NativeMessages::OPEN_RATE_URL), 1u);

    // The back key closes a panel too, and only the panel.
    ASSERT_NE(openSettings(), nullptr);
    input.pressKey(engine::KeyCode::BACK);
    director.advance(SettingsLayer::CLOSE_SECONDS + 0.05f);
    EXPECT_EQ(shown<SettingsLayer>(), nullptr);
    // Had the key also reached the menu's handler, the quit question would be showing now.
    EXPECT_EQ(shown<AlertDialog>(), nullptr);
}

}  // namespace
