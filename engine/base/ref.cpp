/*
 * Manages the control block that a Ref shares with its weak references: weakControl makes it on
 * first request, and whichever side goes last deletes it.
 */
#include "engine/base/ref.hpp"

namespace engine {

void detail::releaseWeak(WeakControl* control) {
    if (--control->weakCount == 0 && !control->object) delete control;
}

Ref::~Ref() {
    if (_weak) {
        _weak->object = nullptr;
        if (_weak->weakCount == 0) delete _weak;
    }
}

detail::WeakControl* Ref::weakControl() const {
    if (!_weak) {
        _weak = new detail::WeakControl;
        _weak->object = const_cast<Ref*>(this);
    }
    return _weak;
}

}  // namespace engine
