/*
 * Starts the showcase: it sets up the director, has the sprite sheet drawn into the work directory
 * and runs the scene built from it. If either step fails, it returns false before any scene runs.
 * The background and foreground handlers mirror each other, halting and resuming animation and
 * music.
 */
#include "desktop/showcase/showcase_app.hpp"

#include "desktop/showcase/showcase_scene.hpp"
#include "desktop/showcase/showcase_sheet.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/core/director.hpp"

namespace desktop {

bool ShowcaseApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::SHOW_ALL);
    director->setClearColor(engine::Color4B(10, 10, 20, 255));
    // Must come before the scene, whose sprites look up their frames by name.
    if (!ShowcaseSheet::generate(_workDir)) {
        engine::logError("showcase: cannot write or read its sprite sheet");
        return false;
    }
    engine::RefPtr<ShowcaseScene> scene = ShowcaseScene::create();
    if (!scene) return false;
    director->runWithScene(scene);
    return true;
}

void ShowcaseApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance().pauseBackgroundMusic();
}

void ShowcaseApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance().resumeBackgroundMusic();
}

}  // namespace desktop
