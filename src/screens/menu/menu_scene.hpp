#pragma once

#include <memory>

#include "engine/scene/node.hpp"
#include "engine/scene/scene.hpp"

namespace Lirana {
class TiledButton;
}

// The title screen: play, settings and rate buttons over the space background, and the quit question
// on the back key.
class MenuScene : public engine::Node {
public:
    static constexpr const char* MUSIC = "bgm-menu";
    static constexpr const char* FIRST_RUN_KEY = "firstRun";
    static constexpr const char* QUIT_QUESTION = "Do you really\nwant to quit?";
    static constexpr const char* TITLE_SKELETON = "Loading Screen.json";
    static constexpr const char* TITLE_ATLAS = "Loading Screen.atlas";
    static constexpr float FIRST_REVEAL_DELAY = 0.25f;

    // `firstTime`: opened by the splash (the cover lifts after a short delay).
    static engine::RefPtr<engine::Scene> createScene(bool firstTime);

    MenuScene();
    ~MenuScene() override;

    using engine::Node::init;
    bool init(bool firstTime);
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    // What the buttons and the back key do, for the runner and tests.
    void play();
    void openSettings();
    void rate();
    void askToQuit();
    bool isLeaving() const;

    Lirana::TiledButton* getPlayButton() const;
    Lirana::TiledButton* getSettingsButton() const;
    Lirana::TiledButton* getRateButton() const;

private:
    void addButtons();
    void reveal(bool firstTime);
    void enterStage();
    void startFirstLevel();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};
