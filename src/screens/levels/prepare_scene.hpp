#pragma once

#include "engine/core/event_listener.hpp"
#include "engine/scene/scene.hpp"

class LevelProperty;

// Until the preparation screen is built: the level's name, play (the level's missions and its game
// scene, no shop items) and back to the level selection.
class PrepareScene : public engine::Layer {
public:
    static constexpr const char* FONT = "Big_Bottom_Cartoon.ttf";
    static engine::RefPtr<engine::Scene> createScene(LevelProperty* level);

    LevelProperty* getLevel() const { return _level; }
    // What the play and back buttons do; false once one of them has run.
    bool play();
    bool back();

    void onEnter() override;
    void onExit() override;

private:
    PrepareScene() = default;
    bool init(LevelProperty* level);

    LevelProperty* _level = nullptr;  // the catalogue owns it
    bool _leaving = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touches;
};
