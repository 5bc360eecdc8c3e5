#pragma once

#include <memory>

#include "app/scene_factory.hpp"
#include "engine/scene/scene.hpp"

// The first screen: the splash picture on white while the interface sheets load, then the screen
// the factory builds.
class SplashScene : public engine::Layer {
public:
    static constexpr const char* PICTURE = "splash-960.png";
    static constexpr float LOAD_DELAY = 0.5f;
    static constexpr float FADE_OUT = 0.1f;
    static constexpr const char* GROUP = "ui";

    static engine::RefPtr<engine::Scene> createScene(SceneFactory next);
    static engine::RefPtr<SplashScene> create(SceneFactory next);
    ~SplashScene() override;

    void onExit() override;

private:
    SplashScene();
    bool initWith(SceneFactory next);
    void loadInterface();
    void showNext();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};
