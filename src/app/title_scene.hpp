#pragma once

#include "engine/core/event_listener.hpp"
#include "engine/scene/scene.hpp"

// A plain title screen: the game's name and a line inviting a tap. A tap or a key opens the level
// selection (until the menu exists). Shown after the splash until a real first screen is given to
// the application.
class TitleScene : public engine::Layer {
public:
    static constexpr const char* FONT = "ComicSansMS-Bold.ttf";
    static constexpr const char* NOTE = "Tap to start";

    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<TitleScene> create();

    // What a tap or a key does: the level selection, once.
    bool start();

    void onEnter() override;
    void onExit() override;

private:
    TitleScene() = default;
    bool init() override;

    bool _leaving = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touches;
    engine::RefPtr<engine::EventListenerKeyboard> _keys;
};
