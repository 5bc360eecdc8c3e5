#pragma once

#include "game/timing/timing_protocol.hpp"

// Holds a monster still: its behaviour frozen, its frames stopped, an ice block on it, gravity scale 1.
// Flag "frozen" in the entity's data (a data component is added when missing).
class FrozenTiming : public TimingOf<TimingClass::Frozen> {
public:
    static constexpr const char* DATA_KEY = "frozen";

    void init() override;
    void begin() override;
    void end() override;

private:
    float _gravityScale = 1;
    bool _begun = false;
};
