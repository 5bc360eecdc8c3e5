#pragma once

#include "engine/actions/action.hpp"

namespace Mirel::Shadow {

// Tweens a shadow sprite's blur radius. A negative start radius stands for the radius the sprite has
// when the action starts. On any other target it does nothing.
class Blur : public engine::ActionInterval {
public:
    static engine::RefPtr<Blur> create(float duration, float from, float to);
    engine::RefPtr<engine::Action> clone() const override;
    engine::RefPtr<engine::Action> reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

    float getFrom() const { return _from; }
    float getTo() const { return _to; }

protected:
    Blur(float duration, float from, float to) : ActionInterval(duration), _from(from), _to(to), _delta(to - from) {}

private:
    float _from, _to, _delta;
    float _start = 0;
};

}  // namespace Mirel::Shadow
