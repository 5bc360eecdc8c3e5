#pragma once

#include <functional>
#include <vector>

#include "engine/actions/action.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/assets/animation.hpp"
#include "engine/base/ref.hpp"
#include "engine/scene/node.hpp"

namespace Mirel::Animations {

class SequenceBuilder;
class SpawnBuilder;
class RepeatBuilder;

// Collects timed steps for one node as a single chained expression; nothing runs before run().
//
//     SequenceBuilder(panel).beginSpawn().scaleTo(0.25f, 1).fadeTo(0.25f, 255).done().call(onShown).run();
//
// Move-only: a copy would share the step list of the original. A nested builder (beginSequence,
// beginSpawn, beginRepeat) is a temporary that must be closed with done() before the expression ends.
class ActionBuilder {
public:
    virtual ~ActionBuilder() = default;
    ActionBuilder(const ActionBuilder&) = delete;
    ActionBuilder& operator=(const ActionBuilder&) = delete;
    ActionBuilder(ActionBuilder&&) noexcept = default;
    ActionBuilder& operator=(ActionBuilder&&) noexcept = default;

    // A new action made of the steps, not yet running. Without steps it is an instant that does nothing.
    virtual engine::RefPtr<engine::Action> create() = 0;
    // Builds, tags and runs the action on the target; with `stopPrevious` the target's running actions
    // with that tag stop first. Empty without a target.
    virtual engine::RefPtr<engine::Action> run(int tag = 0, bool stopPrevious = false);

    ActionBuilder& moveBy(float duration, float dx, float dy);
    ActionBuilder& moveYBy(float duration, float dy) { return moveBy(duration, 0, dy); }
    ActionBuilder& scaleTo(float duration, float scale);
    ActionBuilder& fadeIn(float duration);
    ActionBuilder& fadeOut(float duration);
    ActionBuilder& fadeTo(float duration, uint8_t opacity);
    ActionBuilder& rotateBy(float duration, float degrees);
    ActionBuilder& bezierTo(float duration, const engine::BezierConfig& config);
    // Skipped without an animation.
    ActionBuilder& animate(const engine::RefPtr<engine::Animation>& animation);
    ActionBuilder& place(float x, float y);
    ActionBuilder& delay(float duration);
    ActionBuilder& call(std::function<void()> callback);
    ActionBuilder& show();
    ActionBuilder& hide();
    // Removes the target from its parent; its actions and scheduled work stop.
    ActionBuilder& removeSelf();
    // A ready-made action, appended as it is. Skipped when empty.
    ActionBuilder& add(const engine::RefPtr<engine::Action>& action);

    // Eased forms: the same step wrapped in `Ease` (a type with a static create(action), like engine::EaseQuadOut).
    template <class Ease>
    ActionBuilder& moveBy(float duration, float dx, float dy) {
        return add(Ease::create(engine::MoveBy::create(duration, engine::Vec2(dx, dy))));
    }
    template <class Ease>
    ActionBuilder& moveYBy(float duration, float dy) {
        return moveBy<Ease>(duration, 0, dy);
    }
    template <class Ease>
    ActionBuilder& moveTo(float duration, float x, float y) {
        return add(Ease::create(engine::MoveTo::create(duration, engine::Vec2(x, y))));
    }
    template <class Ease>
    ActionBuilder& scaleTo(float duration, float scale) {
        return add(Ease::create(engine::ScaleTo::create(duration, scale)));
    }
    template <class Ease>
    ActionBuilder& fadeIn(float duration) {
        return add(Ease::create(engine::FadeIn::create(duration)));
    }
    template <class Ease>
    ActionBuilder& fadeOut(float duration) {
        return add(Ease::create(engine::FadeOut::create(duration)));
    }
    template <class Ease>
    ActionBuilder& fadeTo(float duration, uint8_t opacity) {
        return add(Ease::create(engine::FadeTo::create(duration, opacity)));
    }

    SequenceBuilder beginSequence();
    SpawnBuilder beginSpawn();
    RepeatBuilder beginRepeat();
    // Closes a nested builder: its action becomes one step of the builder that opened it, which is returned.
    // A root builder is returned unchanged.
    ActionBuilder& done();

    engine::Node* getTarget() const { return _target; }
    ActionBuilder* getParent() const { return _parent; }
    size_t getStepCount() const { return _steps.size(); }

protected:
    ActionBuilder(engine::Node* target, ActionBuilder* parent) : _target(target), _parent(parent) {}

    // The steps for one build: the appended actions the first time, fresh copies after that, so two
    // built actions never share (and corrupt) a running step.
    std::vector<engine::RefPtr<engine::Action>> stepsForBuild();
    // What done() hands to the parent; a parent can only hold steps with an end.
    virtual engine::RefPtr<engine::Action> createForParent() { return create(); }

    static engine::RefPtr<engine::Action> nothing();
    static engine::RefPtr<engine::Action> sequenceOf(const std::vector<engine::RefPtr<engine::Action>>& steps);
    static engine::RefPtr<engine::Action> spawnOf(const std::vector<engine::RefPtr<engine::Action>>& steps);

private:
    engine::Node* _target;
    std::vector<engine::RefPtr<engine::Action>> _steps;
    ActionBuilder* _parent;
    bool _built = false;
};

// The steps one after another.
class SequenceBuilder : public ActionBuilder {
public:
    explicit SequenceBuilder(engine::Node* target) : ActionBuilder(target, nullptr) {}
    engine::RefPtr<engine::Action> create() override;

private:
    friend class ActionBuilder;
    SequenceBuilder(engine::Node* target, ActionBuilder* parent) : ActionBuilder(target, parent) {}
};

// The steps all at once; the group lasts as long as its longest step.
class SpawnBuilder : public ActionBuilder {
public:
    explicit SpawnBuilder(engine::Node* target) : ActionBuilder(target, nullptr) {}
    engine::RefPtr<engine::Action> create() override;

private:
    friend class ActionBuilder;
    SpawnBuilder(engine::Node* target, ActionBuilder* parent) : ActionBuilder(target, parent) {}
};

// The steps (one step as it is, several as a sequence, or as a group with asSpawn) repeated `times`
// times, or forever. Nested in a group, a forever repeat becomes a count too large to run out, since a
// group's members need an end.
class RepeatBuilder : public ActionBuilder {
public:
    explicit RepeatBuilder(engine::Node* target) : ActionBuilder(target, nullptr) {}
    engine::RefPtr<engine::Action> create() override;

    // Negative counts repeat nothing.
    RepeatBuilder& times(int n) {
        _times = n > 0 ? n : 0;
        return *this;
    }
    RepeatBuilder& forever(bool on = true) {
        _forever = on;
        return *this;
    }
    RepeatBuilder& asSpawn(bool on = true) {
        _asSpawn = on;
        return *this;
    }

protected:
    engine::RefPtr<engine::Action> createForParent() override;

private:
    friend class ActionBuilder;
    RepeatBuilder(engine::Node* target, ActionBuilder* parent) : ActionBuilder(target, parent) {}
    engine::RefPtr<engine::Action> body();

    int _times = 1;
    bool _forever = false;
    bool _asSpawn = false;
};

}  // namespace Mirel::Animations
