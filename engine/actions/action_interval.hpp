/*
 * Declares the actions that change a node's position, scale, rotation, opacity, colour or
 * visibility over a duration. The "By" kinds hold a change and can be reversed by inverting it,
 * while the "To" kinds hold a goal and learn their starting point in startWithTarget. All movers
 * derive from MoveBy and share its update, so a new path needs only its own offsetAt. Each object
 * stores the state of one run, so clone, which copies the settings but not that state, is the way
 * to use an action on several nodes.
 */
#pragma once

#include <cstdint>

#include "engine/actions/action.hpp"
#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"

namespace engine {

// Moves by a delta. Several movers on one node add up: each applies its own change on top of the others'.
class MoveBy : public ActionInterval {
public:
    // As with the other classes here, objects come from create, because the constructors are
    // protected.
    static RefPtr<MoveBy> create(float duration, const Vec2& delta);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), _delta(delta) {}
    // The position along the path at t, relative to the start.
    virtual Vec2 offsetAt(float t) const { return _delta * t; }

    // The full travel. The "To" subclasses overwrite it on each start.
    Vec2 _delta;
    // _start is the base that offsets are added to, and _previous is the position written by the
    // last update. Comparing _previous with the node's present position shows what others moved.
    Vec2 _start, _previous;
    Vec2 _origin;  // where the last start found the node, for the reverse of the "To" kinds
    // Set on the first start and not cleared afterwards. A clone begins with false, so its reverse
    // does not know the origin until the clone itself has been started.
    bool _started = false;
};

// Goes to a fixed point. The delta handed to the base is zero until startWithTarget can measure
// the real one.
class MoveTo : public MoveBy {
public:
    static RefPtr<MoveTo> create(float duration, const Vec2& position);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, Vec2()), _end(position) {}
    Vec2 _end;
};

// Hops along a delta: `jumps` arcs of the given height.
class JumpBy : public MoveBy {
public:
    static RefPtr<JumpBy> create(float duration, const Vec2& delta, float height, int jumps);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    // A jump count of 0 or less becomes 1, so there is at least one arc.
    JumpBy(float duration, const Vec2& delta, float height, int jumps)
        : MoveBy(duration, delta), _height(height), _jumps(jumps > 0 ? jumps : 1) {}
    Vec2 offsetAt(float t) const override;
    float _height;
    int _jumps;
};

// JumpBy with a fixed landing point; the travel is measured at start, while the hops stay as
// configured.
class JumpTo : public JumpBy {
public:
    static RefPtr<JumpTo> create(float duration, const Vec2& position, float height, int jumps);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    JumpTo(float duration, const Vec2& position, float height, int jumps)
        : JumpBy(duration, Vec2(), height, jumps), _end(position) {}
    Vec2 _end;
};

// A cubic curve: two control points and an end, relative to the start.
struct BezierConfig {
    Vec2 controlPoint1, controlPoint2, endPosition;
};

// Follows the curve through _config, not _delta; the end point is also given to MoveBy so that the
// two agree.
class BezierBy : public MoveBy {
public:
    static RefPtr<BezierBy> create(float duration, const BezierConfig& config);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    BezierBy(float duration, const BezierConfig& c) : MoveBy(duration, c.endPosition), _config(c) {}
    Vec2 offsetAt(float t) const override;
    BezierConfig _config;
};

// The same with absolute points, made relative when it starts.
class BezierTo : public BezierBy {
public:
    static RefPtr<BezierTo> create(float duration, const BezierConfig& config);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    BezierTo(float duration, const BezierConfig& c) : BezierBy(duration, c), _absolute(c) {}
    // The points as the caller gave them. They stay unchanged, as the source for each start, for
    // clone and for reverse.
    BezierConfig _absolute;
};

// Brings each axis to a given scale. Both axes use the same t, so they arrive together.
class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float scale) { return create(duration, scale, scale); }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The start fields get the goal as a placeholder, which gives reverse a defined value before
    // any start has read the node.
    ScaleTo(float duration, float sx, float sy)
        : ActionInterval(duration), _endX(sx), _endY(sy), _startX(sx), _startY(sy) {}
    float _endX, _endY;
    float _startX, _startY, _deltaX = 0, _deltaY = 0;
};

// Multiplies the scale.
class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float scale) { return create(duration, scale, scale); }
    static RefPtr<ScaleBy> create(float duration, float sx, float sy);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    // Passes the factors on as the end scale. They sit in _endX and _endY, so in this class those
    // fields are multipliers and not a goal.
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy) {}
};

// Turns the shortest way: the difference is taken within ±180 degrees.
class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    RefPtr<Action> clone() const override;
    // Leads back to the rotation found at the last start, or to the target angle itself if there
    // was none.
    RefPtr<Action> reverse() const override { return create(_duration, _start); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float duration, float degrees) : ActionInterval(duration), _end(degrees), _start(degrees) {}
    float _end, _start, _diff = 0;
};

// Turns by the signed amount given, with no shortening, so it can make several turns or go the
// long way round.
class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy(float duration, float degrees) : ActionInterval(duration), _delta(degrees) {}
    float _delta, _start = 0;
};

// Goes from the opacity found at start to a given one. The reverse returns to that found value, or
// to the goal if the action has not started.
class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override { return create(_duration, _from); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), _to(opacity), _from(opacity) {}
    uint8_t _to, _from;
};

// A fade to 255. Its reverse is a full FadeOut to 0, not a return to the opacity the node had.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// A fade to 0, paired with FadeIn. It changes opacity only and leaves the node's visible flag as
// it is.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;

protected:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

// Moves the three colour channels separately towards a goal. The start colour equals the goal
// until a start reads the node's own.
class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, const Color3B& color);
    static RefPtr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        return create(duration, Color3B(r, g, b));
    }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override { return create(_duration, _from); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo(float duration, const Color3B& c) : ActionInterval(duration), _to(c), _from(c) {}
    Color3B _to, _from;
};

// Adds to each channel; the result is clamped to 0..255.
class TintBy : public ActionInterval {
public:
    static RefPtr<TintBy> create(float duration, int16_t dr, int16_t dg, int16_t db);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintBy(float duration, int16_t dr, int16_t dg, int16_t db) : ActionInterval(duration), _dr(dr), _dg(dg), _db(db) {}
    // Signed and wider than a byte, so a change can darken a channel and cover the whole range
    // from -255 to 255.
    int16_t _dr, _dg, _db;
    Color3B _from;
};

// Toggles visibility `times` times; the original visibility comes back when it stops.
class Blink : public ActionInterval {
public:
    static RefPtr<Blink> create(float duration, int times);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override { return clone(); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    // A count of 0 or less becomes 1, which also keeps update from dividing by zero.
    Blink(float duration, int times) : ActionInterval(duration), _times(times > 0 ? times : 1) {}
    int _times;
    // Read from the node at start and restored both at the end and on stop, so an interrupted
    // blink does not leave the node in the wrong state.
    bool _originalVisible = true;
};

// Contributes only its duration and has no update of its own. Waiting is the same in both
// directions, so the reverse is a clone.
class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    RefPtr<Action> clone() const override { return create(_duration); }
    RefPtr<Action> reverse() const override { return clone(); }

protected:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

}  // namespace engine
