#pragma once

namespace engine {

// Nodes that can draw their content mirrored (sprites); the flip actions work on these.
class Flippable {
public:
    virtual ~Flippable() = default;
    virtual void setFlippedX(bool flipped) = 0;
    virtual void setFlippedY(bool flipped) = 0;
    virtual bool isFlippedX() const = 0;
    virtual bool isFlippedY() const = 0;
};

}  // namespace engine
