#pragma once

#include "engine/base/ref.hpp"
#include "lirana/button.hpp"

namespace Mirel::Components::Helpers {

// An invisible button the size of its target that drags the target about, for laying screens out by
// hand. The target is watched, not owned.
class MoverButton : public Lirana::Button {
public:
    enum class Axis { BOTH, X_ONLY, Y_ONLY };

    static engine::RefPtr<MoverButton> create(engine::Node* target);

    void setAxis(Axis axis) { _axis = axis; }
    Axis getAxis() const { return _axis; }
    engine::Node* getTarget() const { return _target.get(); }
    bool isDragging() const { return _dragging; }

protected:
    MoverButton() = default;

private:
    bool onTouch(engine::Touch* touch, Lirana::TouchPhase phase);

    engine::WeakRef<engine::Node> _target;
    Axis _axis = Axis::BOTH;
    bool _dragging = false;
};

}  // namespace Mirel::Components::Helpers
