#pragma once

#include "game/timing/timing_protocol.hpp"

// A vacuum: every quarter second, monsters within reach get a velocity towards it.
class GrinderTiming : public TimingOf<TimingClass::Grinder> {
public:
    static constexpr const char* FORCE_KEY = "vacuum.force";
    static constexpr float DEFAULT_FORCE = 7.0f;
    static constexpr float PERIOD = 0.25f;
    static constexpr int RAYS = 360;
    static constexpr float RADIUS = 10.0f;
    // A pull stronger than this would fling monsters through walls.
    static constexpr float MAX_FORCE = 1000.0f;

    void init() override;
    void update(float dt) override;
    float getForce() const { return _force; }

private:
    float _force = DEFAULT_FORCE;
    float _accumulated = 0;
};
