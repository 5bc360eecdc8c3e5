/*
 * Holds an entity's timed effects and drives each from being added to its end. An effect, built
 * from data or by code, passes through hold, which numbers it, attaches it to the owner and calls
 * its init. From then on update moves it along: one frame to begin, then ageing with an update per
 * frame, and at last removal followed by end. The elapsed time doubles as the state, since a
 * negative value means not yet begun.
 */
#include "game/timing/timing_component.hpp"

#include <vector>

#include "game/factory/component_registry.hpp"
#include "quenda/entity.hpp"

Quenda::Entity* TimingProtocol::getEntity() const {
    Quenda::Entity* e = _entity.get();
    return e && !e->isDeleted() ? e : nullptr;
}

void TimingProtocol::attach(Quenda::Entity* entity, unsigned id, float duration) {
    _entity = engine::WeakRef<Quenda::Entity>(entity);
    _id = id;
    _duration = duration;
    _elapsed = -1;
}

engine::RefPtr<TimingComponent> TimingComponent::create() { return createPooled<TimingComponent>(); }

bool TimingComponent::init() {
    releaseAll();
    return true;
}

void TimingComponent::onIntoPool() { releaseAll(); }

void TimingComponent::releaseAll() {
    _timings.clear();
    _ids.reset();
}

engine::RefPtr<Quenda::Component> TimingComponent::inflate(const DataMap&, const DataMap*) { return create(); }

// A "timing_list" on the instance hides the init record's "list" even when it is not a vector;
// then nothing is built.
void TimingComponent::initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance) {
    auto* timing = static_cast<TimingComponent*>(component);
    if (!timing) return;
    const DataValue* list = nullptr;
    if (instance) {
        auto it = instance->find("timing_list");
        if (it != instance->end()) list = &it->second;
    }
    if (!list) {
        auto it = init.find("list");
        if (it != init.end()) list = &it->second;
    }
    if (!list || list->getType() != engine::Value::Type::VECTOR) return;
    for (const DataValue& element : list->asValueVector()) {
        if (element.getType() != engine::Value::Type::MAP) continue;
        TimingProtocol::createFromData(element.asValueMap(), *timing);
    }
}

void TimingComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &TimingComponent::inflate, &TimingComponent::initPrototype);
}

TimingComponent* TimingComponent::obtain(Quenda::Entity* entity) {
    if (!entity || entity->isDeleted()) return nullptr;
    if (auto* held = entity->getComponent<TimingComponent>()) return held;
    engine::RefPtr<TimingComponent> made = create();
    if (!made) return nullptr;
    entity->addComponent(made);
    // Systems learn of a new component only when the entity is marked changed.
    entity->changedInWorld();
    return made.get();
}

void TimingComponent::hold(const engine::RefPtr<TimingProtocol>& timing, float duration) {
    if (!timing) return;
    // The effect is attached before init, because init may ask for its entity, and is stored only
    // afterwards, so getProtocol cannot find it during its own init.
    const unsigned id = _ids.checkOut();
    timing->attach(getOwner(), id, duration);
    timing->init();
    _timings[id] = timing;
}

TimingProtocol* TimingComponent::getProtocol(TimingClass timingClass) const {
    for (const auto& [id, timing] : _timings)
        if (timing->getTimingClass() == timingClass) return timing.get();
    return nullptr;
}

void TimingComponent::update(float dt) {
    engine::RefPtr<TimingComponent> self(this);  // an `end` may take the entity, and this, away
    Quenda::Entity* owner = getOwner();
    engine::RefPtr<Quenda::Entity> heldOwner(owner);
    // Only the effects held now run this frame; those added meanwhile begin next frame.
    std::vector<engine::RefPtr<TimingProtocol>> now;
    // A copy is walked because begin, update and end may add or release effects, which would upset
    // a loop over the map itself.
    now.reserve(_timings.size());
    for (const auto& [id, timing] : _timings) now.push_back(timing);
    for (const engine::RefPtr<TimingProtocol>& timing : now) {
        // Released by an earlier effect's end, or the component was pooled meanwhile.
        auto it = _timings.find(timing->getId());
        // Identifiers can be used again, so the number alone is not enough: the entry must still
        // hold this very effect.
        if (it == _timings.end() || it->second != timing) continue;
        if (getOwner() != owner) return;
        if (timing->_elapsed < 0) {
            timing->_elapsed = 0;
            timing->begin();
            continue;
        }
        timing->_elapsed += dt;
        // With duration 1 and frames of 0.25, the effect updates at 0.25, 0.5 and 0.75 and ends at
        // 1.0 without a further update. Duration 0 ends on the frame after begin.
        if (timing->_duration <= timing->_elapsed) {
            // Removed before end runs, so an addOrExtend from inside end makes a new effect
            // instead of extending the finished one.
            _timings.erase(it);
            _ids.checkIn(timing->getId());
            timing->_elapsed = -1;
            timing->end();
            continue;
        }
        timing->update(dt);
    }
}
