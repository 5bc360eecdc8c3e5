/*
 * Runs the engine's loop from launch to exit code, headless and in a window, with an Application
 * that counts its callbacks and a scheduled scene callback that counts frames. The tests shape a
 * run through RunSettings and reach into it through the onLaunch and onBackground hooks, where
 * they queue SDL events or register input listeners. An exit code of 0 stands for a finished run,
 * and 1 for a refused launch, a screenshot that cannot be written or a zero width. The last test
 * covers the lookup from key names to key codes.
 */
#include "engine/platform/run_loop.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/file_utils.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/event_listener.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/scene.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;

namespace {

// Counts what the loop tells it and the frames its scene sees.
class CountingApp : public Application {
public:
    bool launchResult = true;
    int launches = 0, backgrounds = 0, foregrounds = 0, frames = 0;
    std::function<void()> onLaunch, onBackground;

    bool applicationDidFinishLaunching() override {
        ++launches;
        // A refusal returns before any scene is made, so launches is counted but frames stays 0.
        if (!launchResult) return false;
        Director* director = Director::getInstance();
        director->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
        RefPtr<Scene> scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(200, 30, 30, 255), 960, 640));
        // With interval 0 the callback is expected once per frame, so a run of 12 frames leaves
        // the counter at 12.
        scene->schedule([this](float) { ++frames; }, 0, "count");
        director->runWithScene(scene);
        // The hook runs after runWithScene, so it can use the Director and its event dispatcher.
        if (onLaunch) onLaunch();
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Director::getInstance()->stopAnimation();
        if (onBackground) onBackground();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::getInstance()->startAnimation();
    }
};

// SDL_Event is a union, so windowEvent means something only for SDL_WINDOWEVENT; SDL_QUIT keeps
// the zero default. SDL_PushEvent copies the event into the queue, so the local may go out of
// scope.
void push(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
}

class RunLoopTest : public testing::Test {
protected:
    // TearDown runs before the fixture's members are destroyed, so the temporary directory still
    // exists while the FileUtils singleton is freed.
    void TearDown() override { FileUtils::freeInstance(); }
    testing_support::TempDir dir;
};

}  // namespace

TEST_F(RunLoopTest, HeadlessRunsTheAskedFramesAndWritesScreenshots) {
    CountingApp app;
    RunSettings settings;
    settings.width = 320;
    settings.height = 200;
    settings.frames = 12;
    settings.screenshot = dir.file("last.png");
    // Twelve frames with a shot at every fifth give frames 5 and 10; the next, 15, lies past the
    // end of the run.
    settings.screenshotEvery = 5;
    settings.screenshotDir = dir.file("shots");
    EXPECT_EQ(RunLoop::runHeadless(app, settings), 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(app.frames, 12);
    EXPECT_FALSE(Director::peekInstance());  // freed at the end of the run
    for (const char* f : {"last.png", "shots/frame_00005.png", "shots/frame_00010.png"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(f))) << f;
    EXPECT_FALSE(std::filesystem::exists(dir.file("shots/frame_00015.png")));
}

TEST_F(RunLoopTest, AFailedLaunchOrAnUnwritableScreenshotIsAnError) {
    CountingApp refuses;
    refuses.launchResult = false;
    RunSettings settings;
    settings.frames = 3;
    EXPECT_EQ(RunLoop::runHeadless(refuses, settings), 1);
    EXPECT_EQ(refuses.frames, 0);

    CountingApp app;
    // The parent directories do not exist, so the write fails. The frame count of 3 shows that the
    // run still goes to its end and the failure shows up in the exit code.
    settings.screenshot = dir.file("no/such/dir/shot.png");
    EXPECT_EQ(RunLoop::runHeadless(app, settings), 1);
    EXPECT_EQ(app.frames, 3);

    // Clearing the path takes away the earlier cause of failure, so this 1 comes from the zero
    // width.
    settings.screenshot.clear();
    settings.width = 0;
    EXPECT_EQ(RunLoop::runHeadless(app, settings), 1);
}

TEST_F(RunLoopTest, WindowedTurnsFocusIntoBackgroundAndForegroundAndEndsOnQuit) {
    CountingApp app;
    // SDL's event queue exists once the loop has opened its window, so the events go in at launch.
    app.onLaunch = [] { push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST); };
    // The second half of a chain: the focus loss queued at launch leads here, and only then are
    // the focus gain and the quit queued. The gain stands before the quit so that the foreground
    // callback runs before the loop ends.
    app.onBackground = [] {
        push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
        push(SDL_QUIT);
    };
    RunSettings settings;
    settings.width = 320;
    settings.height = 200;
    settings.frames = 1000;  // the quit ends it long before
    int code = RunLoop::runWindowed(app, settings);
    // If no window could be opened the app is not launched, so the test skips before it looks at
    // the exit code.
    if (app.launches == 0) GTEST_SKIP() << "no window under this video driver";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
    EXPECT_LT(app.frames, 1000);
}

TEST_F(RunLoopTest, ScriptedInputReachesListenersInDesignUnitsOnItsFrame) {
    std::vector<std::string> heard;
    CountingApp app;
    app.onLaunch = [&heard, &app] {
        Director* director = Director::getInstance();
        auto touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [&](Touch* t, Event*) {
            // The entry holds the touch id, the position cut to whole design units, and the number
            // of frames counted so far.
            heard.push_back("began " + std::to_string(t->getId()) + " " + std::to_string(int(t->getLocation().x)) +
                            "," + std::to_string(int(t->getLocation().y)) + " @" + std::to_string(app.frames));
            return true;
        };
        touches->onTouchEnded = [&](Touch* t, Event*) { heard.push_back("ended " + std::to_string(t->getId())); };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
        auto keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [&](KeyCode k, Event*) { heard.push_back("down " + std::to_string(int(k))); };
        keys->onKeyReleased = [&](KeyCode k, Event*) { heard.push_back("up " + std::to_string(int(k))); };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    };
    auto event = [](InputEvent::Type type, int id, Vec2 at, const char* key = "") {
        InputEvent e;
        e.type = type;
        e.touchId = id;
        e.screen = at;
        e.key = key;
        return e;
    };
    RunSettings settings;
    settings.width = 480;  // half the design size: pixels are doubled into design units
    settings.height = 320;
    settings.frames = 6;
    // The frame 3 entry stands before those of frame 2, yet the touches are expected first:
    // delivery goes by frame number, and entries of the same frame keep their listed order.
    settings.input = {
        {3, event(InputEvent::Type::KEY_DOWN, 0, {}, "space")},
        {2, event(InputEvent::Type::TOUCH_BEGAN, 0, Vec2(100, 20))},  // 20 px below the top
        {2, event(InputEvent::Type::TOUCH_ENDED, 0, Vec2(100, 20))},
        {4, event(InputEvent::Type::KEY_DOWN, 0, {}, "NoSuchKey")},
        {4, event(InputEvent::Type::BACK, 0, {})},
    };
    ASSERT_EQ(RunLoop::runHeadless(app, settings), 0);
    // The scale is 960 / 480 = 2, so x is 100 * 2 = 200 and y, flipped to point up, is 640 - 20 *
    // 2 = 600. BACK yields both a press and a release, KEY_DOWN just a press, and the unknown key
    // name nothing.
    const std::vector<std::string> expected = {
        "began 0 200,600 @2",  // delivered before the third frame's updates
        "ended 0",
        "down " + std::to_string(int(KeyCode::SPACE)),
        "down " + std::to_string(int(KeyCode::BACK)),
        "up " + std::to_string(int(KeyCode::BACK)),
    };
    EXPECT_EQ(heard, expected);
}

// Return maps to ENTER and Escape to BACK, while unknown and empty names give NONE instead of
// failing.
TEST(KeyCodeFromNameTest, KnowsLettersDigitsAndNamedKeysInAnyCase) {
    EXPECT_EQ(keyCodeFromName("A"), KeyCode::A);
    EXPECT_EQ(keyCodeFromName("d"), KeyCode::D);
    EXPECT_EQ(keyCodeFromName("7"), KeyCode::NUM_7);
    EXPECT_EQ(keyCodeFromName("Space"), KeyCode::SPACE);
    EXPECT_EQ(keyCodeFromName("LEFT"), KeyCode::LEFT_ARROW);
    EXPECT_EQ(keyCodeFromName("Return"), KeyCode::ENTER);
    EXPECT_EQ(keyCodeFromName("Escape"), KeyCode::BACK);
    EXPECT_EQ(keyCodeFromName("F13"), KeyCode::NONE);
    EXPECT_EQ(keyCodeFromName(""), KeyCode::NONE);
}
