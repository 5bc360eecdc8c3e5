#pragma once

#include "engine/scene/scene.hpp"

// A plain title screen: the game's name and a line saying the menu is still to come. It takes no
// input, so it invites none. Shown after the splash until a real first screen is given to the
// application.
class TitleScene : public engine::Layer {
public:
    static constexpr const char* FONT = "ComicSansMS-Bold.ttf";
    static constexpr const char* NOTE = "Menu coming soon";

    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<TitleScene> create();

private:
    TitleScene() = default;
    bool init() override;
};
