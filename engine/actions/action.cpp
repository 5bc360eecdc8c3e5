#include "engine/actions/action.hpp"

namespace engine {

namespace {
// Accumulated frame times fall a hair short of the duration; treat that as the end.
constexpr double END_TOLERANCE = 1e-6;
}  // namespace

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _done = false;
}

void ActionInterval::step(float dt) {
    if (dt > 0) _elapsed += dt;
    float t = 1;
    if (_duration > 0) {
        double ratio = _elapsed / _duration;
        t = ratio >= 1 - END_TOLERANCE ? 1.0f : static_cast<float>(ratio);
    }
    if (t >= 1) _done = true;
    update(t);
}

}  // namespace engine
