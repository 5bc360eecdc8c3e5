#pragma once

#include <memory>

#include "engine/scene/node.hpp"
#include "engine/scene/scene.hpp"

// The credits: an endlessly rising column the player can hold and drag.
class CreditsScene : public engine::Node {
public:
    // Points a second the column rises.
    static constexpr float SPEED = 75;
    static constexpr float COLUMN_HEIGHT = 1900;
    // The column's top starts this far above the bottom of the visible area; a drag stops there.
    static constexpr float TOP_MARGIN = 100;

    static engine::RefPtr<engine::Scene> createScene();

    CreditsScene();
    ~CreditsScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The column, anchored at its middle top.
    engine::Node* getContent() const;
    // A finger holds the column still.
    bool isHeld() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
