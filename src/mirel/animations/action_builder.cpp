/*
 * Turns a chain of calls into one engine action. The step methods append to a list through add();
 * a subclass's create() takes the list from stepsForBuild() and wraps it as a sequence, a spawn or
 * a repeat, and run() starts the result on the target. Nested builders work the same way, except
 * that done() appends their action to the builder that opened them. Steps without an end are
 * filtered out of groups, and an empty group becomes an instant that does nothing.
 */
#include "mirel/animations/action_builder.hpp"

#include <climits>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/animate.hpp"
#include "engine/base/log.hpp"

namespace Mirel::Animations {

using engine::Action;
using engine::RefPtr;

namespace {
// Groups only hold steps with an end; one without (a repeat-forever added by hand) would void the whole group.
std::vector<RefPtr<Action>> withEnd(const std::vector<RefPtr<Action>>& steps) {
    std::vector<RefPtr<Action>> kept;
    kept.reserve(steps.size());
    for (const auto& s : steps) {
        if (dynamic_cast<engine::FiniteTimeAction*>(s.get())) {
            kept.push_back(s);
        } else {
            engine::logError("action builder: a step without an end cannot be part of a group; it is left out");
        }
    }
    return kept;
}
}  // namespace

RefPtr<Action> ActionBuilder::run(int tag, bool stopPrevious) {
    // Leaving before create() keeps the original steps unused for a later build.
    if (!_target) return nullptr;
    RefPtr<Action> action = create();
    if (!action) return nullptr;
    action->setTag(tag);
    // Has to come before runAction(): the new action carries the same tag and could be stopped
    // itself.
    if (stopPrevious) _target->stopActionByTag(tag);
    _target->runAction(action);
    return action;
}

ActionBuilder& ActionBuilder::add(const RefPtr<Action>& action) {
    // The step methods all end here, so a factory that returns null just adds no step and the
    // chain goes on.
    if (action) _steps.push_back(action);
    return *this;
}

// Like the step methods below, this only makes and stores an action; the target is not touched
// until run().
ActionBuilder& ActionBuilder::moveBy(float duration, float dx, float dy) {
    return add(engine::MoveBy::create(duration, engine::Vec2(dx, dy)));
}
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

// The nested builder keeps a plain pointer to this one, so this one must not be moved or destroyed
// before done() is called.
SequenceBuilder ActionBuilder::beginSequence() { return SequenceBuilder(_target, this); }
SpawnBuilder ActionBuilder::beginSpawn() { return SpawnBuilder(_target, this); }
RepeatBuilder ActionBuilder::beginRepeat() { return RepeatBuilder(_target, this); }

ActionBuilder& ActionBuilder::done() {
    if (!_parent) return *this;
    // Goes through createForParent(), not create(), so that a forever repeat arrives with an end.
    // Each call appends another step, so a nested builder is closed once.
    _parent->add(createForParent());
    return *_parent;
}

std::vector<RefPtr<Action>> ActionBuilder::stepsForBuild() {
    // The first request gives out the appended actions themselves, later ones give clones. Closing
    // a nested builder that has steps counts as a request, so a create() on it afterwards works on
    // clones.
    if (!_built) {
        _built = true;
        return _steps;
    }
    std::vector<RefPtr<Action>> copies;
    copies.reserve(_steps.size());
    for (const auto& s : _steps) {
        RefPtr<Action> copy = s->clone();
        // An action that cannot be copied is shared; only custom actions lack clone().
        copies.push_back(copy ? copy : s);
    }
    return copies;
}

// A finite action in place of null, so that an empty builder can still be run or become a step of
// its parent.
RefPtr<Action> ActionBuilder::nothing() { return engine::CallFunc::create(nullptr); }

RefPtr<Action> ActionBuilder::sequenceOf(const std::vector<RefPtr<Action>>& steps) {
    auto kept = withEnd(steps);
    // Also reached when there were steps but none of them had an end.
    if (kept.empty()) return nothing();
    return engine::Sequence::create(kept);
}

RefPtr<Action> ActionBuilder::spawnOf(const std::vector<RefPtr<Action>>& steps) {
    auto kept = withEnd(steps);
    if (kept.empty()) return nothing();
    return engine::Spawn::create(kept);
}

RefPtr<Action> SequenceBuilder::create() { return sequenceOf(stepsForBuild()); }

RefPtr<Action> SpawnBuilder::create() { return spawnOf(stepsForBuild()); }

RefPtr<Action> RepeatBuilder::body() {
    auto steps = stepsForBuild();
    // A lone step skips the filter in withEnd(), so an endless one gets through to the callers,
    // which return it as it is. Among several steps it would be left out.
    if (steps.size() == 1) return steps.front();
    return _asSpawn ? spawnOf(steps) : sequenceOf(steps);
}

RefPtr<Action> RepeatBuilder::create() {
    // Without this, an empty forever builder would repeat the do-nothing instant endlessly.
    if (getStepCount() == 0) return nothing();
    RefPtr<Action> b = body();
    // A lone endless step already repeats for ever.
    if (!dynamic_cast<engine::FiniteTimeAction*>(b.get())) return b;
    // Forever wins over a count, whichever of the two was set last.
    if (_forever) return engine::RepeatForever::create(b);
    // times() keeps the count at 0 or above, so the cast cannot turn -1 into the largest unsigned
    // value.
    return engine::Repeat::create(b, static_cast<unsigned>(_times));
}

RefPtr<Action> RepeatBuilder::createForParent() {
    // Only the forever case needs a substitute; a counted repeat and an empty builder are built as
    // usual.
    if (!_forever || getStepCount() == 0) return create();
    // A group cannot hold an endless member; as many rounds as a count can hold run longer than any session.
    RefPtr<Action> b = body();
    if (!dynamic_cast<engine::FiniteTimeAction*>(b.get())) return b;  // left out of the group, with a message
    // With a 32-bit unsigned, even a body of 0.1 seconds goes on for more than 13 years.
    return engine::Repeat::create(b, UINT_MAX);
}

}  // namespace Mirel::Animations
