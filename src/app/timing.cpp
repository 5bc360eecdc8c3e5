#include "app/timing.hpp"

#include "engine/base/clock.hpp"
#include "engine/base/log.hpp"

namespace benchmark {

uint64_t Timing::now() { return engine::Clock::nowMicros(); }

void Timing::logTiming(const std::string& label, uint64_t start) {
    const uint64_t current = engine::Clock::nowMicros();
    // A start from the future (a clock swapped under the caller) counts as no time at all.
    const uint64_t nanos = current > start ? (current - start) * 1000 : 0;
    engine::logf(engine::LogLevel::INFO, "%s: %llu (ms)", label.c_str(),
                 static_cast<unsigned long long>(nanos / 1000000));
}

}  // namespace benchmark
