// The timed effect classes and how they are built from data.
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cmath>
#include <vector>

#include "behaviour/ai_component.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_interval.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/decor/decor_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/physics/collision_filters.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_world.hpp"
#include "game/timing/custom_timing.hpp"
#include "game/timing/effect_timings.hpp"
#include "game/timing/explosion_timing.hpp"
#include "game/timing/frozen_timing.hpp"
#include "game/timing/grinder_timing.hpp"
#include "game/timing/timing_component.hpp"

using Lirana::ValueMapUtils;

namespace {
// Two tags let a scale and a fade run on one node together, while a new action of either sort
// stops only its own predecessor.
constexpr int SCALE_ACTION_TAG = 174589;
constexpr int FADE_ACTION_TAG = 174590;

// Switching off stores false under the key; the key itself stays in the data.
void setFlag(Quenda::Entity* e, const char* key, bool on) {
    if (auto* data = e ? e->getComponent<DataComponent>() : nullptr) data->set(key, DataValue(on));
}

engine::Node* nodeOf(Quenda::Entity* e) {
    auto* render = e ? e->getComponent<RenderComponent>() : nullptr;
    return render ? render->getNode() : nullptr;
}

b2Body* bodyOf(Quenda::Entity* e) {
    auto* physics = e ? e->getComponent<PhysicsComponent>() : nullptr;
    return physics ? physics->getBody() : nullptr;
}

engine::Size sizeOf(Quenda::Entity* e) {
    engine::Node* node = nodeOf(e);
    return node ? node->getContentSize() : engine::Size();
}

template <typename D>
void addDecor(Quenda::Entity* e) {
    if (DecorComponent* decor = DecorComponent::obtain(e)) decor->addDecor(engine::makeRef<D>(sizeOf(e)));
}

void removeDecor(Quenda::Entity* e, int tag) {
    if (auto* decor = e ? e->getComponent<DecorComponent>() : nullptr) decor->removeDecor(tag);
}

// Gives the driver only once it is prepared, so callers need a single null check.
GameDriver* liveDriver() {
    GameDriver* d = GameDriver::peekInstance();
    return d && d->isPrepared() ? d : nullptr;
}

// Fixtures change only between physics steps.
void whenUnlocked(std::function<void()> work) {
    // Box2D does not allow fixtures to be made or destroyed while its world is locked, as it is
    // during contact callbacks. The work then waits with the driver; otherwise, also with no
    // driver at all, it runs before this returns.
    GameDriver* d = liveDriver();
    if (d && d->getPhysicsWorld() && d->getPhysicsWorld()->isLocked()) {
        d->defer(std::move(work));
    } else {
        work();
    }
}

void refitHero(Quenda::Entity* e, float width, float height) {
    // The work may run later, when the entity could be gone, so it is held weakly and its body is
    // looked up again inside.
    engine::WeakRef<Quenda::Entity> weak(e);
    whenUnlocked([weak, width, height] {
        Quenda::Entity* hero = weak.get();
        b2Body* body = hero && !hero->isDeleted() ? bodyOf(hero) : nullptr;
        if (!body) return;
        // The fixtures are gathered first because DestroyFixture unlinks and frees each one, after
        // which its GetNext could not be read.
        std::vector<b2Fixture*> old;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) old.push_back(f);
        for (b2Fixture* f : old) body->DestroyFixture(f);
        PhysicsFactory::createCharacterBox(body, b2Vec2(width, height));
        // The filter belongs to the fixtures, not the body, so the new ones need it set again.
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            f->SetFilterData(CollisionFilters::character());
    });
}

void resizeNode(Quenda::Entity* e, float scale, float dy) {
    engine::Node* node = nodeOf(e);
    if (!node) return;
    // Stops a resize still under way, so that two actions do not pull the scale to different
    // targets. The scale is an absolute target, while dy is added to the node's position.
    node->stopActionByTag(SCALE_ACTION_TAG);
    auto grow = engine::Spawn::create(
        engine::ActionEase::create(engine::EaseKind::BACK_OUT, engine::ScaleTo::create(0.5f, scale)),
        engine::MoveBy::create(0.5f, engine::Vec2(0, dy)));
    grow->setTag(SCALE_ACTION_TAG);
    node->runAction(grow);
}

void fadeNode(Quenda::Entity* e, int opacity) {
    engine::Node* node = nodeOf(e);
    if (!node) return;
    node->stopActionByTag(FADE_ACTION_TAG);
    auto fade = engine::FadeTo::create(0.5f, uint8_t(opacity));
    fade->setTag(FADE_ACTION_TAG);
    node->runAction(fade);
}

void protectorEnded() {
    if (GameDriver* d = liveDriver()) d->onProtectorDecremented();
}
}  // namespace

// Builds the effect and hands it to the component, which keeps it; the caller may ignore the
// result. Custom returns before hold, so nothing is stored for it.
engine::RefPtr<TimingProtocol> TimingProtocol::createFromData(const DataMap& d, TimingComponent& component) {
    const std::string name = ValueMapUtils::tryGetString(CLASS_KEY, d, "");
    // The table starts with Frozen: a missing or unknown class reads Frozen.
    const TimingClass c = DataIndexManager::getInstance().getClass<TimingClass>(name);
    float duration = ValueMapUtils::tryGetFloat(DURATION_KEY, d, 0);
    // A NaN or infinite duration would never be reached by the elapsed time, and the effect would
    // never end.
    if (!std::isfinite(duration)) duration = 0;
    engine::RefPtr<TimingProtocol> t;
    // There is no default case, so a class added to the enum without a case leaves t null, and
    // hold ignores null.
    switch (c) {
        case TimingClass::Frozen: t = engine::makeRef<FrozenTiming>(); break;
        case TimingClass::Explosion: t = engine::makeRef<ExplosionTiming>(); break;
        case TimingClass::Invisible: t = engine::makeRef<InvisibleTiming>(); break;
        case TimingClass::Shield: t = engine::makeRef<ShieldTiming>(); break;
        case TimingClass::Giant: t = engine::makeRef<GiantTiming>(); break;
        case TimingClass::Grinder: t = engine::makeRef<GrinderTiming>(); break;
        case TimingClass::Bubble: t = engine::makeRef<BubbleTiming>(); break;
        case TimingClass::Flash: t = engine::makeRef<FlashTiming>(); break;
        case TimingClass::Hancock: t = engine::makeRef<HancockTiming>(); break;
        case TimingClass::Magneto: t = engine::makeRef<MagnetTiming>(); break;
        case TimingClass::Custom: return nullptr;
    }
    component.hold(t, duration);
    return t;
}

// Asks for the decor component as soon as the effect is held, ahead of the later frame in which
// begin puts the ice block on it.
void FrozenTiming::init() {
    Quenda::Entity* e = getEntity();
    DecorComponent::obtain(e);
}

void FrozenTiming::begin() {
    Quenda::Entity* e = getEntity();
    if (!e) return;
    // Marks that there is something to undo: when begin found no entity, end must not unfreeze or
    // reset anything.
    _begun = true;
    if (auto* ai = e->getComponent<AiComponent>()) ai->freeze();
    if (auto* animation = e->getComponent<AnimationComponent>()) animation->setActive(false);
    addDecor<FrozenDecor>(e);
    // Must come before setFlag, which does nothing for an entity without a data component.
    if (!e->getComponent<DataComponent>()) {
        e->addComponent(DataComponent::create());
        e->changedInWorld();
    }
    setFlag(e, DATA_KEY, true);
    if (b2Body* body = bodyOf(e)) {
        // The old scale is saved before it is overwritten. A monster with scale 0 gets 1 while
        // frozen and 0 again at the end.
        _gravityScale = body->GetGravityScale();
        body->SetGravityScale(1);
    }
}

void FrozenTiming::end() {
    Quenda::Entity* e = getEntity();
    if (!e || !_begun) return;
    _begun = false;
    if (auto* ai = e->getComponent<AiComponent>()) ai->unfreeze();
    if (auto* animation = e->getComponent<AnimationComponent>()) animation->setActive(true);
    removeDecor(e, FrozenDecor::TAG);
    setFlag(e, DATA_KEY, false);
    if (b2Body* body = bodyOf(e)) body->SetGravityScale(_gravityScale);
}

void ExplosionTiming::end() {
    Quenda::Entity* e = getEntity();
    GameDriver* d = liveDriver();
    if (e && d) d->onEntityExploding(e);
}

void InvisibleTiming::begin() {
    setFlag(getEntity(), DATA_KEY, true);
    // 128 of 255 is about half opacity; end fades back to the full 255.
    fadeNode(getEntity(), 128);
}

void InvisibleTiming::end() {
    setFlag(getEntity(), DATA_KEY, false);
    fadeNode(getEntity(), 255);
}

void ShieldTiming::begin() { setFlag(getEntity(), DATA_KEY, true); }

void ShieldTiming::end() {
    // The flag is cleared before the driver hears of it, so code reading the flag from there
    // already finds it off.
    setFlag(getEntity(), DATA_KEY, false);
    protectorEnded();
}

void GiantTiming::begin() {
    Quenda::Entity* e = getEntity();
    if (!e) return;
    setFlag(e, DATA_KEY, true);
    addDecor<GiantDecor>(e);
    // The giant box of 1.5 by 1.875 is the normal 1.0 by 1.25 times 1.5, the same factor the node
    // is scaled by. The fixtures may change a little later than the flag and the decoration if the
    // world is locked now.
    refitHero(e, GIANT_WIDTH, GIANT_HEIGHT);
    resizeNode(e, 1.5f, -15);
}

void GiantTiming::end() {
    Quenda::Entity* e = getEntity();
    if (!e) return;
    setFlag(e, DATA_KEY, false);
    removeDecor(e, GiantDecor::TAG);
    refitHero(e, NORMAL_WIDTH, NORMAL_HEIGHT);
    resizeNode(e, 1.0f, 15);
    protectorEnded();
}

// Reads the force once, when the effect is held; later changes to the entity's data have no effect
// on it. A negative force pushes monsters away.
void GrinderTiming::init() {
    auto* data = getEntity() ? getEntity()->getComponent<DataComponent>() : nullptr;
    const DataValue& v = data ? data->get(FORCE_KEY) : DataValue::Null;
    _force = v.isNull() ? DEFAULT_FORCE : v.asFloat();
    // Checked before the limits, because fmin and fmax pass over a NaN: it would come out as 1000
    // instead of the default 7. A plain 5000 is cut to 1000.
    if (!std::isfinite(_force)) _force = DEFAULT_FORCE;
    _force = std::fmax(-MAX_FORCE, std::fmin(MAX_FORCE, _force));
}

void GrinderTiming::update(float dt) {
    _accumulated += dt;
    if (_accumulated < PERIOD) return;
    // Starts again from zero and drops the surplus. With frames of 0.1 the pull comes on every
    // third frame, at about 0.3, not at exact quarter seconds.
    _accumulated = 0;
    GameDriver* d = liveDriver();
    b2Body* body = bodyOf(getEntity());
    if (!d || !body) return;
    const b2Vec2 centre = body->GetPosition();
    const float force = _force;
    d->enumerateMonsters(centre, RAYS, RADIUS, [centre, force](Quenda::Entity* monster, float) {
        b2Body* b = bodyOf(monster);
        if (!b) return;
        // Points from the monster to the vacuum. With the centre at (5, 0) and a monster at (2, 4)
        // it is (3, -4), length 5, so (0.6, -0.8); force 7 gives the velocity (4.2, -5.6).
        // Distance does not weaken the pull.
        b2Vec2 u = centre - b->GetPosition();
        const float length = u.Length();
        // A monster practically on the centre is not normalised, which avoids dividing by zero;
        // its velocity becomes almost nothing.
        if (length >= 1.1920929e-7f) u *= 1.0f / length;
        // Replaces the monster's velocity rather than adding to it.
        b->SetLinearVelocity(force * u);
    });
}

void CustomTiming::end() {
    if (!_callback) return;
    // The copy also keeps the running function alive if it calls setCallback on this timing.
    std::function<void()> callback = _callback;  // the callback may drop this timing
    callback();
}

void BubbleTiming::begin() {
    setFlag(getEntity(), DATA_KEY, true);
    // setFlag accepts a null entity by itself; the check here keeps null from reaching the decor
    // component. The flash, hancock and magnet effects begin in the same way.
    if (getEntity()) addDecor<BubbleDecor>(getEntity());
}

void BubbleTiming::end() {
    setFlag(getEntity(), DATA_KEY, false);
    removeDecor(getEntity(), BubbleDecor::TAG);
}

void FlashTiming::begin() {
    setFlag(getEntity(), DATA_KEY, true);
    if (getEntity()) addDecor<FlashDecor>(getEntity());
}

void FlashTiming::end() {
    setFlag(getEntity(), DATA_KEY, false);
    removeDecor(getEntity(), FlashDecor::TAG);
}

void HancockTiming::begin() {
    setFlag(getEntity(), DATA_KEY, true);
    if (getEntity()) addDecor<HancockDecor>(getEntity());
}

void HancockTiming::end() {
    setFlag(getEntity(), DATA_KEY, false);
    removeDecor(getEntity(), HancockDecor::TAG);
}

void MagnetTiming::begin() {
    setFlag(getEntity(), DATA_KEY, true);
    if (getEntity()) addDecor<MagnetDecor>(getEntity());
}

// The decoration is found by its tag, so no pointer to what begin added has to be kept. Both
// helpers do nothing when the entity or its component is gone.
void MagnetTiming::end() {
    setFlag(getEntity(), DATA_KEY, false);
    removeDecor(getEntity(), MagnetDecor::TAG);
}
