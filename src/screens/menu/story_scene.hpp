#pragma once

#include <memory>

#include "engine/scene/node.hpp"
#include "engine/scene/scene.hpp"

// The story: eight comic panels, one every 3 s or at each tap, then back to the level selection.
class StoryScene : public engine::Node {
public:
    static constexpr int PANEL_COUNT = 8;
    static constexpr float CONTAINER_WIDTH = 960;
    static constexpr float CONTAINER_HEIGHT = 640;
    static constexpr float STEP_SECONDS = 3;
    static constexpr float PANEL_SECONDS = 0.25f;
    // The auto-advance timer on this node, and each panel's fade.
    static constexpr int AUTO_TAG = 12432;
    static constexpr int PANEL_TAG = 123;

    static engine::RefPtr<engine::Scene> createScene();

    StoryScene();
    ~StoryScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The next step (a panel, a page cleared, the last pause), or past the end with `advance` the
    // way back; every step that does not close re-arms the 3 s wait.
    void playStory(bool advance);
    // Back to the level selection through the loading scene, once.
    void closeStory();
    // -1 before the first panel, 0..7 while they appear, 8 after the last pause.
    int getStep() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
