#pragma once

#include "game/timing/timing_protocol.hpp"

// A fuse: when it ends, the game driver's explosion rule runs for the entity (a mine set off by a
// neighbour, a bomb).
class ExplosionTiming : public TimingOf<TimingClass::Explosion> {
public:
    void end() override;
};
