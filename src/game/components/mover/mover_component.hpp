#pragma once

#include "data/data_value.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

// A platform that shuttles along one axis between two bounds and pauses at each end. The prototype
// gives only its shape; the moving-platform loader gives the motion from the map object.
class MoverComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(MoverComponent)
public:
    static constexpr const char* KIND = "mover";
    enum class Orientation { Vertical = 0, Horizontal = 1 };
    enum class Phase { Moving = 0, Pausing = 1, Leaving = 2 };
    // Beyond this a platform would leave the level in a frame; Box2D must never see more.
    static constexpr float MAX_SPEED = 1000.0f;

    // Size in metres; no motion yet (speeds and pauses 0, bounds 0), timer -1, phase Moving.
    static engine::RefPtr<MoverComponent> create(Orientation orientation = Orientation::Horizontal,
                                                 const engine::Size& size = engine::Size(1, 1));
    bool init(Orientation orientation, const engine::Size& size);

    // "vertical", "width", "height"; a negative size is the instance's "width"/"height" in pixels.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    Orientation getOrientation() const { return _orientation; }
    bool isHorizontal() const { return _orientation == Orientation::Horizontal; }
    const engine::Size& getSize() const { return _size; }
    // The platform's extent along its axis.
    float getExtent() const { return isHorizontal() ? _size.width : _size.height; }

    // Speeds are clamped to 0..MAX_SPEED, a value that is not finite reads 0 (so do pauses and delays).
    void setForwardSpeed(float speed);
    void setBackwardSpeed(float speed);
    float getForwardSpeed() const { return _forwardSpeed; }
    float getBackwardSpeed() const { return _backwardSpeed; }
    // Seconds spent at the upper (right) and lower (left) end.
    void setPauseAtMax(float seconds);
    void setPauseAtMin(float seconds);
    float getPauseAtMax() const { return _pauseAtMax; }
    float getPauseAtMin() const { return _pauseAtMin; }
    // Seconds before the first movement; 0 or less is none.
    void setFirstDelay(float seconds);
    float getFirstDelay() const { return _firstDelay; }
    // Along the axis, in metres; a reversed pair is put in order.
    void setBounds(float minBound, float maxBound);
    float getMinBound() const { return _minBound; }
    float getMaxBound() const { return _maxBound; }

    // Run by the mover system.
    float getTimer() const { return _timer; }
    void setTimer(float t) { _timer = t; }
    Phase getPhase() const { return _phase; }
    void setPhase(Phase phase) { _phase = phase; }
    // Counts the first delay down; true once it is over (or there was none), false while it holds the
    // platform still.
    bool countFirstDelay(float dt);

private:
    friend class Quenda::Component;
    MoverComponent() = default;

    Orientation _orientation = Orientation::Horizontal;
    engine::Size _size{1, 1};
    float _forwardSpeed = 0;
    float _backwardSpeed = 0;
    float _pauseAtMax = 0;
    float _pauseAtMin = 0;
    float _firstDelay = 0;
    float _minBound = 0;
    float _maxBound = 0;
    float _timer = -1;
    Phase _phase = Phase::Moving;
};
