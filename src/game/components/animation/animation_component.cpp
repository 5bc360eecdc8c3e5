/*
 * Keeps an entity's named animation states and moves the current one along. Data fills the states
 * through inflate, initPrototype picks the first to play, and later changes come from direct calls
 * or from the two commands registered in init. Each call of advance adds time to the current
 * state; once a delay is full, nextIndex asks the listener and picks the next frame, and a
 * finished state hands over to the queue. The current pointer, the queue and the map share the
 * same state objects, so a state keeps its place in the cycle wherever it is held.
 */
#include "game/components/animation/animation_component.hpp"

#include <algorithm>
#include <cmath>

#include "data/animation_manager.hpp"
#include "data/value_map_utils.hpp"
#include "engine/base/random.hpp"
#include "engine/scene/sprite.hpp"
#include "game/components/render/render_component.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/override_key.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

// An inline definition: the catalogue's animation of that name, else a new one, kept in the catalogue
// under its name once it can be shown.
engine::RefPtr<AnimationProperty> inlineAnimation(const DataMap& definition) {
    AnimationManager* catalogue = AnimationManager::getInstance();
    const std::string name = ValueMapUtils::tryGetString("name", definition, "");
    // A known name wins over the rest of the definition: a second record with the same name but
    // other frames gets the animation catalogued first.
    if (!name.empty())
        if (AnimationProperty* known = catalogue->getAnimation(name)) return known;
    engine::RefPtr<AnimationProperty> built = PropertyProtocol::createProperty<AnimationProperty>(definition);
    if (built && !name.empty() && built->getEngineAnimation()) catalogue->addAnimation(name, built);
    return built;
}

// Only a sprite shows frames: the node may be a container (the hero's) or a strip, given here as null.
void showFrame(engine::Sprite* sprite, engine::SpriteFrame* frame) {
    // A hidden sprite keeps its old image while the state's index goes on, so once visible it
    // catches up at the next step.
    if (frame && sprite && sprite->isVisible()) sprite->setSpriteFrame(engine::RefPtr<engine::SpriteFrame>(frame));
}

}  // namespace

engine::RefPtr<AnimationComponent> AnimationComponent::create() { return createPooled<AnimationComponent>(); }

bool AnimationComponent::init() {
    _states.clear();
    _current = nullptr;
    _queue.clear();
    clearCommandHandlers();
    registerCommands();
    return true;
}

void AnimationComponent::onIntoPool() {
    clearListener();
    clearCommandHandlers();
    // Idle components hold no animations.
    _states.clear();
    _current = nullptr;
    _queue.clear();
}

void AnimationComponent::registerCommands() {
    // The handlers capture this without holding it; dispatchCommand keeps the component alive
    // while one runs.
    addCommandHandler("change", [this](const DataMap& parameters) {
        changeAnimation(ValueMapUtils::tryGetString("name", parameters, ""),
                        ValueMapUtils::tryGetBool("randomFrame", parameters, false));
    });
    addCommandHandler("enqueue", [this](const DataMap& parameters) { onEnqueueCommand(parameters); });
}

void AnimationComponent::onEnqueueCommand(const DataMap& parameters) {
    const bool clearCurrent = ValueMapUtils::tryGetBool("clearCurrent", parameters, false);
    const DataValue* names = ValueMapUtils::find("names", parameters);
    // A "names" list takes precedence, even an empty one; anything else under that key falls back
    // to "name".
    if (names && names->isVector()) {
        for (const DataValue& name : names->asValueVector())
            if (name.isString()) enqueueAnimation(name.asString(), clearCurrent);
        return;
    }
    enqueueAnimation(ValueMapUtils::tryGetString("name", parameters, ""), clearCurrent);
}

engine::RefPtr<Quenda::Component> AnimationComponent::inflate(const DataMap& record, const DataMap* instance) {
    engine::RefPtr<AnimationComponent> component = create();
    if (!component) return nullptr;
    const DataValue* map = ValueMapUtils::find("map", record, overrideKey({KIND, "map"}), instance);
    if (!map || !map->isMap()) return component;
    for (const auto& [stateName, value] : map->asValueMap()) {
        engine::RefPtr<AnimationProperty> animation;
        if (value.isString()) {
            animation = AnimationManager::getInstance()->getAnimation(value.asString());
        } else if (value.isMap()) {
            animation = inlineAnimation(value.asValueMap());
        }
        // An entry that gave no animation is left out and the others still load, so one bad name
        // costs one state, not the component.
        if (animation) component->addAnimation(stateName, animation.get());
    }
    return component;
}

void AnimationComponent::initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance) {
    auto* animation = dynamic_cast<AnimationComponent*>(component);
    if (!animation) return;
    animation->changeAnimation(
        ValueMapUtils::tryGetString("default", init, overrideKey({KIND, "default"}), instance, ""),
        ValueMapUtils::tryGetBool("randomFrame", init, overrideKey({KIND, "randomFrame"}), instance, false));
}

void AnimationComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &AnimationComponent::inflate, &AnimationComponent::initPrototype);
}

bool AnimationComponent::addAnimation(const std::string& name, AnimationProperty* animation) {
    engine::RefPtr<AnimationState> state = AnimationState::create(name, animation);
    if (!state) return false;
    // A replaced state that is current or queued is still referenced there and plays on with its
    // old frames.
    _states[name] = state;
    return true;
}

void AnimationComponent::removeAnimation(const std::string& name) {
    auto it = _states.find(name);
    if (it == _states.end()) return;
    // Compared by object, not by name, and before the erase ends the iterator. Queued entries hold
    // their own reference and still get their turn.
    if (_current == it->second) _current = nullptr;
    _states.erase(it);
}

AnimationState* AnimationComponent::getAnimation(const std::string& name) const {
    auto it = _states.find(name);
    return it == _states.end() ? nullptr : it->second.get();
}

void AnimationComponent::setCurrentState(AnimationState* state) {
    _current = state;
    // A single frame is shown again each time its state becomes current; longer ones resume.
    if (state && state->getFrameCount() == 1) {
        // With the delay already full, the next advance steps from -1 to 0 at once: at a delay of
        // 0.1 and a delta of 0.02, elapsed reaches 0.12, passes the test and keeps 0.02.
        state->frameIndex = -1;
        state->elapsed = state->getDelay();
    }
}

void AnimationComponent::changeAnimation(const std::string& name, bool randomFrame) {
    AnimationState* state = getAnimation(name);
    // The drawn index counts as already shown: with 4 frames and 2 drawn, the next step shows
    // frame 3. For a single frame, setCurrentState puts the index back to -1.
    if (state && randomFrame) state->frameIndex = engine::randomInt(0, state->getFrameCount() - 1);
    setCurrentState(state);
}

void AnimationComponent::enqueueAnimation(const std::string& name, bool clearCurrent) {
    if (clearCurrent) _current = nullptr;
    AnimationState* state = getAnimation(name);
    if (!state) return;
    if (!_current) {
        setCurrentState(state);
    } else {
        _queue.emplace_back(state);
    }
}

void AnimationComponent::resetAnimation() {
    if (!_current) return;
    _current->frameIndex = -1;
    _current->elapsed = _current->getDelay();
}

bool AnimationComponent::nextAnimation() {
    if (_queue.empty()) {
        _current = nullptr;
        return false;
    }
    // Moved out first, so the state stays referenced while its queue slot is erased.
    engine::RefPtr<AnimationState> next = std::move(_queue.front());
    _queue.erase(_queue.begin());
    setCurrentState(next.get());
    return true;
}

void AnimationComponent::setCurrentTime(float seconds) {
    if (!_current) return;
    const float delay = _current->getDelay();
    const int count = _current->getFrameCount();
    const float cycle = _current->getDuration();
    // An infinite time would make fmod return NaN, and converting that to an int is undefined.
    float t = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    // With 4 frames of 0.1 s, 0.95 s wraps to 0.15 when looped: index 1, elapsed 0.05. Not looped,
    // it stops at 0.4, where the clamp holds the index at 3 and elapsed is a full 0.1, so the next
    // advance finishes the state.
    t = _current->isLooped() ? std::fmod(t, cycle) : std::min(t, cycle);
    const int index = std::clamp(static_cast<int>(t / delay), 0, count - 1);
    _current->frameIndex = index;
    _current->elapsed = std::clamp(t - static_cast<float>(index) * delay, 0.0f, delay);
    Quenda::Entity* owner = getOwner();
    RenderComponent* render = owner ? owner->getComponent<RenderComponent>() : nullptr;
    if (render) showFrame(render->getSprite(), _current->getFrame(index));
}

void AnimationComponent::setListener(AnimationListenerProtocol* listener, const engine::Ref* lifetime) {
    // Without a lifetime there is no way to tell when the listener has gone, so it is not kept at
    // all.
    _listener = lifetime ? listener : nullptr;
    _listenerLife = engine::WeakRef<engine::Ref>(_listener ? lifetime : nullptr);
}

// Returning the present index tells advance to show nothing. After a veto the listener is asked
// again one delay later, since advance has already taken the delay off elapsed.
int AnimationComponent::nextIndex(AnimationState& state, AnimationListenerProtocol* listener) {
    // Copied before nextAnimation runs, which may drop the last reference to a state that the map
    // no longer holds.
    const int index = state.frameIndex;
    if (index + 1 < state.getFrameCount())
        return listener && listener->onAnimationStepped(this, &state, index + 1) ? index : index + 1;
    if (state.isLooped()) return listener && listener->onAnimationLooped(this, &state) ? index : 0;
    // A listener that starts another animation here must answer true, or nextAnimation replaces
    // its choice with the front of the queue, or with none.
    if (!listener || !listener->onAnimationFinished(this, &state)) nextAnimation();
    return index;
}

bool AnimationComponent::advance(float delta, engine::Sprite* sprite) {
    AnimationState* state = _current.get();
    if (!state) return false;
    state->elapsed += delta;
    const float delay = state->getDelay();
    if (state->elapsed < delay) return false;
    // The remainder carries over, so frames keep their average pace: at a delay of 0.1, an elapsed
    // of 0.14 leaves 0.04. After a long delta the surplus is worked off one frame per call.
    state->elapsed -= delay;

    AnimationListenerProtocol* listener = getListener();
    // Held while a listener runs: it may change animations or detach this component.
    engine::RefPtr<AnimationComponent> self(listener ? this : nullptr);
    engine::RefPtr<AnimationState> held(listener ? state : nullptr);
    const int next = nextIndex(*state, listener);
    // Moved on (finished, or a listener changed animations): the new state owns the frame shown. A
    // listener may also have replaced the node: the caller's sprite is then no longer ours to touch.
    if (_current.get() != state || next == state->frameIndex) return listener != nullptr;
    state->frameIndex = next;
    if (!listener) {
        showFrame(sprite, state->getFrame(next));
        return false;
    }
    Quenda::Entity* owner = getOwner();
    RenderComponent* render = owner ? owner->getComponent<RenderComponent>() : nullptr;
    if (render) showFrame(render->getSprite(), state->getFrame(next));
    return true;
}
