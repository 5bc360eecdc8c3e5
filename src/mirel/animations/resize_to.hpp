#pragma once

#include "engine/actions/action.hpp"
#include "engine/base/geometry.hpp"

namespace Mirel::Animations {

// Tweens a node's content size to a target size.
class ResizeTo : public engine::ActionInterval {
public:
    static engine::RefPtr<ResizeTo> create(float duration, const engine::Size& size);
    engine::RefPtr<engine::Action> clone() const override;
    // Back to the size the target had when this last started.
    engine::RefPtr<engine::Action> reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

private:
    ResizeTo(float duration, const engine::Size& size) : ActionInterval(duration), _end(size) {}
    engine::Size _end, _start, _delta;
};

}  // namespace Mirel::Animations
