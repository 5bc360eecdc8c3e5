/*
 * Declares actions that take effect in a single update: running a function, placing, showing,
 * hiding, flipping or removing a node. Each object is made by its static create, as the
 * constructors are protected, and keeps just the value it needs to act. Since they record nothing
 * about the node's earlier state, their reverses are fixed counterparts or plain copies, not an
 * undo.
 */
#pragma once

#include <functional>

#include "engine/actions/action.hpp"
#include "engine/base/geometry.hpp"

namespace engine {

// Runs a stored function and makes no use of the target. An empty function is skipped, and a
// reversed action calls the same function again.
class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    RefPtr<Action> clone() const override { return create(_fn); }
    RefPtr<Action> reverse() const override { return clone(); }
    void update(float t) override;

protected:
    explicit CallFunc(std::function<void()> fn) : _fn(std::move(fn)) {}
    std::function<void()> _fn;
};

// Sets the node's position outright. The reverse puts it at the same point, because the earlier
// position is not kept.
class Place : public ActionInstant {
public:
    static RefPtr<Place> create(const Vec2& position);
    RefPtr<Action> clone() const override { return create(_position); }
    RefPtr<Action> reverse() const override { return clone(); }
    void update(float t) override;

protected:
    explicit Place(const Vec2& p) : _position(p) {}
    Vec2 _position;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    RefPtr<Action> clone() const override { return create(); }
    RefPtr<Action> reverse() const override;
    void update(float t) override;

protected:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    RefPtr<Action> clone() const override { return create(); }
    RefPtr<Action> reverse() const override { return Show::create(); }
    void update(float t) override;

protected:
    Hide() = default;
};

// Reads the visibility at the moment it runs, so running it twice restores the first state. That
// makes it its own reverse.
class ToggleVisibility : public ActionInstant {
public:
    static RefPtr<ToggleVisibility> create();
    RefPtr<Action> clone() const override { return create(); }
    RefPtr<Action> reverse() const override { return create(); }
    void update(float t) override;

protected:
    ToggleVisibility() = default;
};

// Mirrors a sprite's picture; other nodes are left alone.
class FlipX : public ActionInstant {
public:
    static RefPtr<FlipX> create(bool flipped);
    RefPtr<Action> clone() const override { return create(_flipped); }
    // The reverse sets the opposite flag, whatever the sprite had before: after create(true) on an
    // already flipped sprite, it ends up unflipped.
    RefPtr<Action> reverse() const override { return create(!_flipped); }
    void update(float t) override;

protected:
    explicit FlipX(bool flipped) : _flipped(flipped) {}
    bool _flipped;
};

// The vertical counterpart of FlipX, with the same rule for nodes that are not sprites and the
// same reverse.
class FlipY : public ActionInstant {
public:
    static RefPtr<FlipY> create(bool flipped);
    RefPtr<Action> clone() const override { return create(_flipped); }
    RefPtr<Action> reverse() const override { return create(!_flipped); }
    void update(float t) override;

protected:
    explicit FlipY(bool flipped) : _flipped(flipped) {}
    bool _flipped;
};

// Removes the target from its parent with cleanup (its actions, this one included, stop).
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create();
    RefPtr<Action> clone() const override { return create(); }
    RefPtr<Action> reverse() const override { return create(); }
    void update(float t) override;

protected:
    RemoveSelf() = default;
};

}  // namespace engine
