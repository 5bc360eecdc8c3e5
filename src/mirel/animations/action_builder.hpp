#pragma once

#include <functional>
#include <vector>

#include "engine/actions/action.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/assets/animation.hpp"
#include "engine/base/ref.hpp"

namespace engine {
class Node;
}

namespace Mirel::Animations {

class SequenceBuilder;
class SpawnBuilder;
class RepeatBuilder;

// Collects timed steps in one chained expression and turns them into one action on a target node.
// Builders are move-only: a copy would share (and release) the same steps twice.
class ActionBuilder {
public:
    virtual ~ActionBuilder();
    ActionBuilder(const ActionBuilder&) = delete;
    ActionBuilder& operator=(const ActionBuilder&) = delete;
    ActionBuilder(ActionBuilder&&) = default;
    ActionBuilder& operator=(ActionBuilder&&) = default;

    ActionBuilder& moveBy(float duration, float dx, float dy);
    ActionBuilder& moveYBy(float duration, float dy);
    ActionBuilder& scaleTo(float duration, float scale);
    ActionBuilder& fadeIn(float duration);
    ActionBuilder& fadeOut(float duration);
    ActionBuilder& fadeTo(float duration, uint8_t opacity);
    ActionBuilder& rotateBy(float duration, float degrees);
    ActionBuilder& bezierTo(float duration, const engine::BezierConfig& config);
    ActionBuilder& animate(const engine::RefPtr<engine::Animation>& animation);
    ActionBuilder& place(float x, float y);
    ActionBuilder& delay(float duration);
    ActionBuilder& call(std::function<void()> callback);
    ActionBuilder& show();
    ActionBuilder& hide();
    ActionBuilder& removeSelf();
    // A ready-made timed action, unchanged; a missing one adds nothing.
    ActionBuilder& add(const engine::RefPtr<engine::Action>& action);

    // The same steps wrapped in the ease type (for example engine::EaseQuadOut).
    template <typename Ease>
    ActionBuilder& moveBy(float duration, float dx, float dy) {
        return add(Ease::create(engine::MoveBy::create(duration, engine::Vec2(dx, dy))));
    }
    template <typename Ease>
    ActionBuilder& moveYBy(float duration, float dy) {
        return add(Ease::create(engine::MoveBy::create(duration, engine::Vec2(0, dy))));
    }
    template <typename Ease>
    ActionBuilder& moveTo(float duration, float x, float y) {
        return add(Ease::create(engine::MoveTo::create(duration, engine::Vec2(x, y))));
    }
    template <typename Ease>
    ActionBuilder& scaleTo(float duration, float scale) {
        return add(Ease::create(engine::ScaleTo::create(duration, scale)));
    }
    template <typename Ease>
    ActionBuilder& fadeIn(float duration) {
        return add(Ease::create(engine::FadeIn::create(duration)));
    }
    template <typename Ease>
    ActionBuilder& fadeOut(float duration) {
        return add(Ease::create(engine::FadeOut::create(duration)));
    }
    template <typename Ease>
    ActionBuilder& fadeTo(float duration, uint8_t opacity) {
        return add(Ease::create(engine::FadeTo::create(duration, opacity)));
    }

    SequenceBuilder beginSequence();
    SpawnBuilder beginSpawn();
    RepeatBuilder beginRepeat();
    // Builds this nested builder into one step of its parent and answers the parent (itself for a root).
    ActionBuilder& done();

    // A new action from the steps, not yet running. An empty builder answers an instant that does nothing.
    // Building again uses copies of the steps, so two built actions never share one.
    engine::RefPtr<engine::Action> create();
    // Builds, tags and runs the action on the target, first stopping the target's actions of that tag when
    // asked; none without a target.
    engine::RefPtr<engine::Action> run(int tag = 0, bool stopPrevious = false);

    engine::Node* getTarget() const { return _target; }
    size_t getStepCount() const { return _steps.size(); }

protected:
    ActionBuilder(engine::Node* target, ActionBuilder* parent) : _target(target), _parent(parent) {}
    // The steps for this build: the originals the first time, copies afterwards.
    std::vector<engine::RefPtr<engine::Action>> takeSteps();
    // Turns the steps into one action.
    virtual engine::RefPtr<engine::Action> build(std::vector<engine::RefPtr<engine::Action>> steps) = 0;

private:
    engine::Node* _target = nullptr;
    std::vector<engine::RefPtr<engine::Action>> _steps;
    ActionBuilder* _parent = nullptr;
    bool _built = false;
};

class SequenceBuilder : public ActionBuilder {
public:
    explicit SequenceBuilder(engine::Node* target) : ActionBuilder(target, nullptr) {}

protected:
    friend class ActionBuilder;
    SequenceBuilder(engine::Node* target, ActionBuilder* parent) : ActionBuilder(target, parent) {}
    engine::RefPtr<engine::Action> build(std::vector<engine::RefPtr<engine::Action>> steps) override;
};

class SpawnBuilder : public ActionBuilder {
public:
    explicit SpawnBuilder(engine::Node* target) : ActionBuilder(target, nullptr) {}

protected:
    friend class ActionBuilder;
    SpawnBuilder(engine::Node* target, ActionBuilder* parent) : ActionBuilder(target, parent) {}
    engine::RefPtr<engine::Action> build(std::vector<engine::RefPtr<engine::Action>> steps) override;
};

// One step repeats itself; several form a sequence (or a spawn with asSpawn). A body of zero length
// runs at most once per frame, so even forever it cannot spin.
class RepeatBuilder : public ActionBuilder {
public:
    explicit RepeatBuilder(engine::Node* target) : ActionBuilder(target, nullptr) {}
    RepeatBuilder& times(unsigned n) {
        _times = n;
        return *this;
    }
    RepeatBuilder& forever() {
        _forever = true;
        return *this;
    }
    RepeatBuilder& asSpawn() {
        _asSpawn = true;
        return *this;
    }

protected:
    friend class ActionBuilder;
    RepeatBuilder(engine::Node* target, ActionBuilder* parent) : ActionBuilder(target, parent) {}
    engine::RefPtr<engine::Action> build(std::vector<engine::RefPtr<engine::Action>> steps) override;

private:
    unsigned _times = 1;
    bool _forever = false;
    bool _asSpawn = false;
};

}  // namespace Mirel::Animations
