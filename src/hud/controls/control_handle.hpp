#pragma once

#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

// The touch controls of one game scene, built in a node the scene gives them. Tutorial hints ask it
// where its buttons are, in the controls node.
class ControlHandle : public engine::Ref {
public:
    ~ControlHandle() override = default;
    virtual engine::Vec2 getRightButtonPosition() const = 0;
    virtual engine::Vec2 getJumpButtonPosition() const = 0;
    virtual engine::Vec2 getFireButtonPosition() const = 0;
};
