/*
 * Counts time and builds entities next to the owner's body. The timer in update() and the "spawn"
 * command both enter through spawn(), which goes straight to spawnNow() or, while the physics
 * world is locked, defers it until the step is over. spawnNow() needs a prototype name, a body for
 * the position and a render node whose parent receives the new node. The component is pooled, so
 * clear() resets its state both in init() and on the way into the pool, and the generation counter
 * ties deferred work to one life.
 */
#include "game/components/spawner/spawner_component.hpp"

#include <box2d/b2_body.h>

#include <cmath>
#include <cstdio>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "engine/scene/node.hpp"
#include "game/components/render/render_component.hpp"
#include "game/decor/decor_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/factory/level_context.hpp"
#include "game/factory/override_key.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {
const char* const LABEL = "prototype spawner";

// NaN needs its own test because NaN < 0 is false. Infinity passes through, and the timer then
// never reaches it.
float readableDelay(float delay) { return std::isnan(delay) || delay < 0 ? 0.0f : delay; }
}  // namespace

engine::RefPtr<SpawnerComponent> SpawnerComponent::create(const std::string& prototype, float delay, PortalFace face,
                                                          bool passive) {
    return createPooled<SpawnerComponent>(prototype, delay, face, passive);
}

bool SpawnerComponent::init(const std::string& prototype, float delay, PortalFace face, bool passive) {
    // Must come before the assignments, since it wipes the same fields; it also ends the
    // generation of the previous life.
    clear();
    _prototype = prototype;
    _delay = readableDelay(delay);
    _face = face;
    _passive = passive;
    registerCommands();
    return true;
}

void SpawnerComponent::onIntoPool() { clear(); }

void SpawnerComponent::clear() {
    ++_generation;
    clearCommandHandlers();
    _prototype.clear();
    _delay = 0;
    _face = PortalFace::None;
    _passive = false;
    _width = _height = 0;
    _elapsed = 0;
    _progressValue = 0;
    _spawned = 0;
    _reported = false;
    _progress = nullptr;
}

void SpawnerComponent::registerCommands() {
    // The offset comes from the command in metres and the face is not applied. The default
    // prototype is read when the command runs, and a passive spawner answers too.
    addCommandHandler("spawn", [this](const DataMap& p) {
        spawn(ValueMapUtils::tryGetString("prototype", p, _prototype), ValueMapUtils::tryGetFloat("x", p, 0),
              ValueMapUtils::tryGetFloat("y", p, 0));
    });
}

engine::RefPtr<Quenda::Component> SpawnerComponent::inflate(const DataMap& record, const DataMap* instance) {
    auto key = [](const char* field) { return overrideKey({KIND, field}); };
    const float delay = ValueMapUtils::tryGetFloat("delay", record, key("delay"), instance, 0);
    // Only reports the bad value; init() is what turns it into 0.
    if (std::isnan(delay) || delay < 0) reportDataError(LABEL, "delay", "below 0 or not a number; 0 is used");
    const std::string faceName = ValueMapUtils::tryGetString("face", record, key("face"), instance, "");
    const PortalFace face =
        faceName.empty() ? PortalFace::None : DataIndexManager::getInstance().getClass<PortalFace>(faceName);
    engine::RefPtr<SpawnerComponent> spawner =
        create(ValueMapUtils::tryGetString("prototype", record, key("prototype"), instance, ""), delay, face,
               ValueMapUtils::tryGetBool("passive", record, key("passive"), instance, false));
    if (!spawner) return nullptr;
    const float w = ValueMapUtils::tryGetFloat("width", record, "width", instance, 0);
    const float h = ValueMapUtils::tryGetFloat("height", record, "height", instance, 0);
    // Set after create(), because init() clears both sizes. Pixels become metres here: 96 / 48 =
    // 2.
    spawner->_width = std::isfinite(w) ? w / TILE : 0;
    spawner->_height = std::isfinite(h) ? h / TILE : 0;
    return spawner;
}

void SpawnerComponent::initPrototype(Quenda::Component* component, const DataMap&, const DataMap*) {
    auto* spawner = static_cast<SpawnerComponent*>(component);
    Quenda::Entity* owner = spawner ? spawner->getOwner() : nullptr;
    auto* decor = owner ? owner->getComponent<DecorComponent>() : nullptr;
    // Stays null when the entity has no decor component; showProgress() then just stores the
    // number.
    spawner->_progress = decor ? decor->getDecor(PROGRESS_TAG) : nullptr;
}

void SpawnerComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &SpawnerComponent::inflate, &SpawnerComponent::initPrototype);
}

void SpawnerComponent::step(Quenda::Entity* entity, float dt) {
    if (!entity || entity->isDeleted()) return;
    if (auto* spawner = entity->getComponent<SpawnerComponent>()) spawner->update(dt);
}

// The offset runs along one axis, and None gives (0, 0). For a spawner 2 m wide and 1 m high, Left
// gives dx 0.5, Right dx 1.5, Top dy 1 and Bottom dy 0.
void SpawnerComponent::faceOffset(PortalFace face, float w, float h, float& dx, float& dy) {
    // Left and Bottom sit half a metre inside the centre's far side, as the levels were laid out.
    dx = dy = 0;
    switch (face) {
        case PortalFace::Left: dx = w / 2 - 0.5f; break;
        case PortalFace::Right: dx = w / 2 + 0.5f; break;
        case PortalFace::Top: dy = h / 2 + 0.5f; break;
        case PortalFace::Bottom: dy = h / 2 - 0.5f; break;
        default: break;
    }
}

void SpawnerComponent::update(float dt) {
    if (_passive) return;
    _elapsed += std::isfinite(dt) && dt > 0 ? dt : 0.0f;
    // Shown before the reset below, so the bar reaches full in the update that spawns. With a
    // delay of 2 and steps of 0.5 it reads 0.25, 0.5, 0.75, 1.
    showProgress(_elapsed / _delay);
    if (_elapsed < _delay) return;
    // Time beyond the delay is dropped, not carried over, so one update makes at most one entity
    // however long dt is. A delay of 0 tries a spawn in every update. The reset happens even when
    // the spawn fails, so the next try waits a full delay.
    _elapsed = 0;
    float dx = 0, dy = 0;
    faceOffset(_face, _width, _height, dx, dy);
    spawn(_prototype, dx, dy);
}

void SpawnerComponent::showProgress(float value) {
    _progressValue = value;
    // With no delay the fraction is NaN or infinity; the bar reads those as empty and full.
    if (auto* bar = dynamic_cast<ProgressDecor*>(_progress.get())) bar->setValue(value);
}

void SpawnerComponent::reportOnce(const std::string& field, const std::string& reason) {
    // One flag serves all fields: after the first report, other reasons stay silent until clear()
    // resets it.
    if (_reported) return;
    _reported = true;
    reportDataError(LABEL, field, reason);
}

bool SpawnerComponent::spawn(const std::string& prototype, float dx, float dy) {
    Quenda::Entity* owner = getOwner();
    if (!owner || owner->isDeleted()) return false;
    auto* physics = owner->getComponent<PhysicsComponent>();
    b2Body* body = physics ? physics->getBody() : nullptr;
    PhysicsWorld* world = body ? PhysicsWorld::of(body->GetWorld()) : nullptr;
    if (world && world->isLocked()) {
        // Bodies cannot be made inside a step: the spawn happens once, right after it.
        engine::WeakRef<SpawnerComponent> self(this);
        const unsigned generation = _generation;
        // The prototype and offset are captured by value, so later changes to the spawner do not
        // affect the pending spawn. The weak reference covers a destroyed component, and the
        // generation one that was pooled and reused meanwhile.
        world->defer([self, generation, prototype, dx, dy] {
            SpawnerComponent* spawner = self.get();
            if (spawner && spawner->_generation == generation) spawner->spawnNow(prototype, dx, dy);
        });
        return false;
    }
    return spawnNow(prototype, dx, dy);
}

bool SpawnerComponent::spawnNow(const std::string& prototype, float dx, float dy) {
    Quenda::Entity* owner = getOwner();
    // Checked again because a deferred call arrives later than the check in spawn(), and the owner
    // may have been deleted in between.
    if (!owner || owner->isDeleted()) return false;
    if (prototype.empty()) {
        reportOnce("prototype", "empty: nothing is spawned");
        return false;
    }
    auto* render = owner->getComponent<RenderComponent>();
    auto* physics = owner->getComponent<PhysicsComponent>();
    // The new node goes under the parent of the spawner's node, as its sibling, so it does not
    // move with the spawner.
    engine::Node* parent = render && render->getNode() ? render->getNode()->getParent() : nullptr;
    b2Body* body = physics ? physics->getBody() : nullptr;
    if (!body || !parent) {
        reportOnce("", "a spawner needs a render node in the level and a body; it never spawns");
        return false;
    }
    const b2Vec2 at = body->GetPosition() + b2Vec2(dx, dy);
    // Stops offsets that are not finite, which a "spawn" command can carry, before they reach the
    // factory.
    if (!at.IsValid()) return false;
    // Placed the way the map places an object: "x", "y" at the lower-left corner, in pixels.
    DataMap instance;
    // The position is the centre of a one-tile object, so half a tile comes off: x of 2 m gives 96
    // - 24 = 72 pixels.
    instance["x"] = DataValue(at.x * TILE - TILE / 2);
    instance["y"] = DataValue(at.y * TILE - TILE / 2);
    instance["width"] = DataValue(TILE);
    instance["height"] = DataValue(TILE);
    engine::RefPtr<Quenda::Entity> made = EntityFactory::createFromPrototype(prototype, &instance);
    if (!made) return false;
    auto* madeRender = made->getComponent<RenderComponent>();
    if (engine::Node* node = madeRender ? madeRender->getNode() : nullptr) {
        // Holds a reference across the removal, since the old parent may be the one keeping the
        // node alive.
        engine::RefPtr<engine::Node> keep(node);
        if (node->getParent()) node->removeFromParentAndCleanup(false);
        parent->addChild(keep, SPAWN_Z_ORDER);
    }
    // The factory was given a corner in pixels; this step sets the exact centre in metres, through
    // the driver if the current level context is one, else directly on the body with angle 0.
    if (auto* driver = dynamic_cast<GameDriver*>(LevelContext::getCurrent())) {
        driver->adjustPosition(made.get(), at);
    } else if (auto* madePhysics = made->getComponent<PhysicsComponent>()) {
        madePhysics->setBodyTransform(at, 0);
    }
    // Counted only here, so failed attempts do not show in getSpawnCount().
    ++_spawned;
    if (GameTrace::isOn()) {
        char where[64];
        // snprintf cuts the text to the buffer, so huge coordinates are shortened in the trace and
        // cannot overrun it.
        std::snprintf(where, sizeof where, " %.2f %.2f", at.x, at.y);
        GameTrace::event("spawn " + prototype + where);
    }
    return true;
}
