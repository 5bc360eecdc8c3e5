/*
 * Reads time from a replaceable source, or from the steady clock while none is set.
 */
#include "engine/base/clock.hpp"

#include <chrono>

namespace engine {

namespace {
Clock::Source& source() {
    static Clock::Source s;
    return s;
}
}  // namespace

uint64_t Clock::nowMicros() {
    if (source()) return source()();
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void Clock::setSource(Source s) { source() = std::move(s); }

ManualClock::ManualClock(uint64_t start) : _now(start) {
    // The source captures this object's address, so the destructor must uninstall it before `_now`
    // goes away.
    Clock::setSource([this] { return _now; });
}

ManualClock::~ManualClock() { Clock::setSource({}); }

}  // namespace engine
