/*
 * Turns touches on a button into drags of another node: the delegate forwards each phase to
 * onTouch, which shifts the target by the touch's movement, limited to the chosen axis. If the
 * target goes away during a drag, later moves are accepted but do nothing.
 */
#include "mirel/components/helpers/mover_button.hpp"

#include "engine/core/touch.hpp"

namespace Mirel::Components::Helpers {

using engine::RefPtr;
using Lirana::TouchPhase;

RefPtr<MoverButton> MoverButton::create(engine::Node* target) {
    RefPtr<MoverButton> b(new MoverButton());
    engine::WeakRef<MoverButton> weak(b.get());
    auto delegate = [weak](Lirana::Button*, engine::Touch* touch, TouchPhase phase) {
        // The delegate belongs to the button, so a strong capture would keep the button alive
        // through itself. This reference lasts only for the call.
        RefPtr<MoverButton> self(weak.get());
        return self && self->onTouch(touch, phase);
    };
    if (!b->init(nullptr, delegate, nullptr, false, false)) return nullptr;
    b->_target = engine::WeakRef<engine::Node>(target);
    // The size is copied once; a target resized later is not followed.
    if (target) b->setContentSize(target->getContentSize());
    return b;
}

bool MoverButton::onTouch(engine::Touch* touch, TouchPhase phase) {
    switch (phase) {
        case TouchPhase::BEGAN: _dragging = true; return true;
        case TouchPhase::MOVED: {
            engine::Node* target = _target.get();
            if (!_dragging || !target) return true;
            engine::Vec2 delta = touch->getDelta();
            if (_axis == Axis::X_ONLY) delta.y = 0;
            if (_axis == Axis::Y_ONLY) delta.x = 0;
            target->setPosition(target->getPosition() + delta);
            return true;
        }
        default: _dragging = false; return true;
    }
}

}  // namespace Mirel::Components::Helpers
