/*
 * Changes a node's content size in a straight line: the start size and the difference are taken
 * when the action starts, and each update sets the start plus the difference times t.
 */
#include "mirel/animations/resize_to.hpp"

#include <cmath>

#include "engine/scene/node.hpp"

namespace Mirel::Animations {

using engine::RefPtr;
using engine::Size;

RefPtr<ResizeTo> ResizeTo::create(float duration, const Size& size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return nullptr;
    return RefPtr<ResizeTo>(new ResizeTo(duration, size));
}

RefPtr<engine::Action> ResizeTo::clone() const { return create(_duration, _targetSize); }

RefPtr<engine::Action> ResizeTo::reverse() const { return create(_duration, _startSize); }

void ResizeTo::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startSize = target->getContentSize();
    // From 100 x 50 to 200 x 20 the difference is 100 x -30, so t = 0.5 gives 150 x 35.
    _deltaSize = Size(_targetSize.width - _startSize.width, _targetSize.height - _startSize.height);
}

// t is not clamped, so an ease that goes past 1 also takes the size past its target.
void ResizeTo::update(float t) {
    if (!_target) return;
    _target->setContentSize(Size(_startSize.width + _deltaSize.width * t, _startSize.height + _deltaSize.height * t));
}

}  // namespace Mirel::Animations
