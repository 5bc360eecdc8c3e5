#pragma once

#include "game/timing/timing_protocol.hpp"

// The hero's timed states. Each sets its flag in the entity's data component while it runs (no flag
// without a data component); the decorated ones add their decoration on begin and remove it by tag on end.

class InvisibleTiming : public TimingOf<TimingClass::Invisible> {
public:
    static constexpr const char* DATA_KEY = "invisible";
    void begin() override;
    void end() override;
};

// Its end tells the game driver a protection ended.
class ShieldTiming : public TimingOf<TimingClass::Shield> {
public:
    static constexpr const char* DATA_KEY = "shield";
    void begin() override;
    void end() override;
};

// A bigger body (refitted between physics steps) and node; its end tells the driver a protection ended.
class GiantTiming : public TimingOf<TimingClass::Giant> {
public:
    static constexpr const char* DATA_KEY = "giant";
    static constexpr float GIANT_WIDTH = 1.5f, GIANT_HEIGHT = 1.875f;
    static constexpr float NORMAL_WIDTH = 1.0f, NORMAL_HEIGHT = 1.25f;
    void begin() override;
    void end() override;
};

class BubbleTiming : public TimingOf<TimingClass::Bubble> {
public:
    static constexpr const char* DATA_KEY = "bubble";
    void begin() override;
    void end() override;
};

class FlashTiming : public TimingOf<TimingClass::Flash> {
public:
    static constexpr const char* DATA_KEY = "flash-decor";
    void begin() override;
    void end() override;
};

class HancockTiming : public TimingOf<TimingClass::Hancock> {
public:
    static constexpr const char* DATA_KEY = "hancock-decor";
    void begin() override;
    void end() override;
};

class MagnetTiming : public TimingOf<TimingClass::Magneto> {
public:
    static constexpr const char* DATA_KEY = "magnet-decor";
    void begin() override;
    void end() override;
};
