#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Monotonic time in microseconds. Tests replace the source to make time stand still or jump.
class Clock {
public:
    using Source = std::function<uint64_t()>;

    static uint64_t nowMicros();
    static double nowSeconds() { return static_cast<double>(nowMicros()) / 1e6; }
    // An empty source restores the system's monotonic clock.
    static void setSource(Source source);
};

// A clock a test advances by hand; installs itself while alive.
class ManualClock {
public:
    explicit ManualClock(uint64_t startMicros = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advanceMicros(uint64_t us) { _now += us; }
    void advanceSeconds(double s) { _now += static_cast<uint64_t>(s * 1e6); }
    uint64_t now() const { return _now; }

private:
    uint64_t _now;
};

}  // namespace engine
