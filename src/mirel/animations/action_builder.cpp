#include "mirel/animations/action_builder.hpp"

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/animate.hpp"
#include "engine/scene/node.hpp"

namespace Mirel::Animations {

using engine::Action;
using engine::RefPtr;

ActionBuilder::~ActionBuilder() = default;

ActionBuilder& ActionBuilder::add(const RefPtr<Action>& action) {
    if (action) _steps.push_back(action);
    return *this;
}

ActionBuilder& ActionBuilder::moveBy(float duration, float dx, float dy) {
    return add(engine::MoveBy::create(duration, engine::Vec2(dx, dy)));
}
ActionBuilder& ActionBuilder::moveYBy(float duration, float dy) { return moveBy(duration, 0, dy); }
ActionBuilder& ActionBuilder::scaleTo(float duration, float scale) {
    return add(engine::ScaleTo::create(duration, scale));
}
ActionBuilder& ActionBuilder::fadeIn(float duration) { return add(engine::FadeIn::create(duration)); }
ActionBuilder& ActionBuilder::fadeOut(float duration) { return add(engine::FadeOut::create(duration)); }
ActionBuilder& ActionBuilder::fadeTo(float duration, uint8_t opacity) {
    return add(engine::FadeTo::create(duration, opacity));
}
ActionBuilder& ActionBuilder::rotateBy(float duration, float degrees) {
    return add(engine::RotateBy::create(duration, degrees));
}
ActionBuilder& ActionBuilder::bezierTo(float duration, const engine::BezierConfig& config) {
    return add(engine::BezierTo::create(duration, config));
}
ActionBuilder& ActionBuilder::animate(const RefPtr<engine::Animation>& animation) {
    return add(engine::Animate::create(animation));
}
ActionBuilder& ActionBuilder::place(float x, float y) { return add(engine::Place::create(engine::Vec2(x, y))); }
ActionBuilder& ActionBuilder::delay(float duration) { return add(engine::DelayTime::create(duration)); }
ActionBuilder& ActionBuilder::call(std::function<void()> callback) {
    return add(engine::CallFunc::create(std::move(callback)));
}
ActionBuilder& ActionBuilder::show() { return add(engine::Show::create()); }
ActionBuilder& ActionBuilder::hide() { return add(engine::Hide::create()); }
ActionBuilder& ActionBuilder::removeSelf() { return add(engine::RemoveSelf::create()); }

SequenceBuilder ActionBuilder::beginSequence() { return SequenceBuilder(_target, this); }
SpawnBuilder ActionBuilder::beginSpawn() { return SpawnBuilder(_target, this); }
RepeatBuilder ActionBuilder::beginRepeat() { return RepeatBuilder(_target, this); }

ActionBuilder& ActionBuilder::done() {
    if (!_parent) return *this;
    _parent->add(create());
    return *_parent;
}

std::vector<RefPtr<Action>> ActionBuilder::takeSteps() {
    if (!_built) {
        _built = true;
        return _steps;
    }
    std::vector<RefPtr<Action>> copies;
    copies.reserve(_steps.size());
    for (const auto& step : _steps)
        if (RefPtr<Action> copy = step->clone()) copies.push_back(copy);
    return copies;
}

RefPtr<Action> ActionBuilder::create() {
    std::vector<RefPtr<Action>> steps = takeSteps();
    RefPtr<Action> built = steps.empty() ? nullptr : build(std::move(steps));
    return built ? built : RefPtr<Action>(engine::CallFunc::create(nullptr));
}

RefPtr<Action> ActionBuilder::run(int tag, bool stopPrevious) {
    if (!_target) return nullptr;
    RefPtr<Action> action = create();
    action->setTag(tag);
    if (stopPrevious) _target->stopAllActionsByTag(tag);
    _target->runAction(action);
    return action;
}

// A group of one step is the step itself, which also lets an endless step (a forever repeat) stand alone.
RefPtr<Action> SequenceBuilder::build(std::vector<RefPtr<Action>> steps) {
    if (steps.size() == 1) return steps.front();
    return engine::Sequence::create(steps);
}

RefPtr<Action> SpawnBuilder::build(std::vector<RefPtr<Action>> steps) {
    if (steps.size() == 1) return steps.front();
    return engine::Spawn::create(steps);
}

RefPtr<Action> RepeatBuilder::build(std::vector<RefPtr<Action>> steps) {
    RefPtr<Action> body;
    if (steps.size() == 1) {
        body = steps.front();
    } else if (_asSpawn) {
        body = engine::Spawn::create(steps);
    } else {
        body = engine::Sequence::create(steps);
    }
    if (!body) return nullptr;
    if (_forever) return engine::RepeatForever::create(body);
    return engine::Repeat::create(body, _times);
}

}  // namespace Mirel::Animations
