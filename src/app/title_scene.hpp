#pragma once

#include "engine/scene/scene.hpp"

// A plain title screen: the game's name and an invitation to tap. Shown after the splash until a
// real first screen is given to the application.
class TitleScene : public engine::Layer {
public:
    static constexpr const char* FONT = "ComicSansMS-Bold.ttf";
    static constexpr const char* PROMPT = "Tap to start";

    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<TitleScene> create();

private:
    TitleScene() = default;
    bool init() override;
};
