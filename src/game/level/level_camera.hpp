#pragma once

#include <functional>

#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

namespace engine {
class Node;
}

// Moves the level layer under the fixed screen so that a box following the hero stays in a comfortable
// part of the view: following while the hero moves, looking ahead while it stands, and boss mode.
class LevelCamera {
public:
    static constexpr float BOX_WIDTH = 144;
    static constexpr float BOX_HEIGHT = 120;

    // The layer to move, its size in pixels, and what to call after each move (the parallax update).
    void attach(engine::Node* layer, const engine::Size& layerSize, std::function<void()> onMoved);
    // The box at the hero start (layer coordinates), added to the layer at z-order 0.
    void createTargetBox(const engine::Vec2& heroStart);
    void setHeroNode(engine::Node* hero) { _hero = hero; }
    // The hero looks left (skeleton turned) and its vertical speed (m/s).
    void setHeroLooksLeft(std::function<bool()> looksLeft) { _looksLeft = std::move(looksLeft); }
    void setHeroVerticalSpeed(std::function<float()> speed) { _verticalSpeed = std::move(speed); }

    // One frame: follow unless held; boss step in boss mode; else look ahead when standing.
    void update(float dt);
    // After a held camera is released.
    void triggerScreenUpdate();

    void updateSmartCamera(float dt);
    void updateBossMode(float dt);
    void updateFrontSight(float dt);

    // Clamped to the map, rounded to whole pixels plus 0.1.
    engine::Vec2 clampPosition(const engine::Vec2& position) const;
    float clampX(float x) const;
    float clampY(float y) const;

    bool held = false;
    bool heroMoving = false;
    bool fastCatchUp = false;
    bool bossMode = false;

    engine::Node* getTargetBox() const { return _box.get(); }

private:
    static float place(float v);
    void setLayerPosition(const engine::Vec2& p);
    void driveVertically(float dt, float& y) const;
    engine::Vec2 heroCorner() const;

    engine::Node* _layer = nullptr;
    engine::Node* _hero = nullptr;
    engine::RefPtr<engine::Node> _box;
    engine::Size _layerSize;
    std::function<void()> _onMoved;
    std::function<bool()> _looksLeft;
    std::function<float()> _verticalSpeed;
};
