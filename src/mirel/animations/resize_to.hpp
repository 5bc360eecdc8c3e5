#pragma once

#include "engine/actions/action.hpp"
#include "engine/base/geometry.hpp"

namespace Mirel::Animations {

// Tweens a node's content size to a target size.
class ResizeTo : public engine::ActionInterval {
public:
    // Empty when the size is not a pair of finite numbers.
    static engine::RefPtr<ResizeTo> create(float duration, const engine::Size& size);
    engine::RefPtr<engine::Action> clone() const override;
    // Back to the size the node had when this last started (the target size before any start).
    engine::RefPtr<engine::Action> reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

    const engine::Size& getTargetSize() const { return _targetSize; }

protected:
    ResizeTo(float duration, const engine::Size& size)
        : ActionInterval(duration), _targetSize(size), _startSize(size) {}

    engine::Size _targetSize;
    engine::Size _startSize;
    engine::Size _deltaSize;
};

}  // namespace Mirel::Animations
