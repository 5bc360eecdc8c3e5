#pragma once

#include <cstdint>
#include <string>

namespace benchmark {

// Load-time logs. Every call measures from the same start, so a series of calls against one start
// reads as running totals.
class Timing {
public:
    // A start point on the engine's monotonic clock, in microseconds.
    static uint64_t now();
    // Logs "<label>: <whole milliseconds since start> (ms)".
    static void logTiming(const std::string& label, uint64_t start);
};

}  // namespace benchmark
