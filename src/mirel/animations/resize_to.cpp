#include "mirel/animations/resize_to.hpp"

#include "engine/scene/node.hpp"

namespace Mirel::Animations {

engine::RefPtr<ResizeTo> ResizeTo::create(float duration, const engine::Size& size) {
    return engine::RefPtr<ResizeTo>(new ResizeTo(duration, size));
}

engine::RefPtr<engine::Action> ResizeTo::clone() const { return create(getDuration(), _end); }

engine::RefPtr<engine::Action> ResizeTo::reverse() const { return create(getDuration(), _start); }

void ResizeTo::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = target->getContentSize();
    _delta = engine::Size(_end.width - _start.width, _end.height - _start.height);
}

void ResizeTo::update(float t) {
    if (!_target) return;
    _target->setContentSize(engine::Size(_start.width + _delta.width * t, _start.height + _delta.height * t));
}

}  // namespace Mirel::Animations
