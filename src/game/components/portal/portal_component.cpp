/*
 * Links portals in two stages, because a destination may not exist yet when the portal naming it
 * is built. inflate reads the faces and the blocked flag; initPrototype stores the destination's
 * name and the owner, and arranges for onPostInit to run later. onPostInit then turns the name
 * into a weak reference, which getTarget checks again on each call.
 */
#include "game/components/portal/portal_component.hpp"

#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/level_context.hpp"
#include "game/factory/override_key.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {
const std::string OPPOSITE = "opposite";
const std::string NORMAL = "normal";
}  // namespace

engine::RefPtr<PortalComponent> PortalComponent::create(int entryFaces, PortalFace exitFace, bool blocked) {
    return createPooled<PortalComponent>(entryFaces, exitFace, blocked);
}

bool PortalComponent::init(int entryFaces, PortalFace exitFace, bool blocked) {
    _entryFaces = entryFaces;
    _exitFace = exitFace;
    _blocked = blocked;
    // A reused component must not keep the name or entities of its previous use; initPrototype and
    // onPostInit fill these in again.
    _opposite.clear();
    _target = {};
    _entity = {};
    return true;
}

void PortalComponent::onIntoPool() {
    _opposite.clear();
    _target = {};
    _entity = {};
}

engine::RefPtr<Quenda::Component> PortalComponent::inflate(const DataMap& record, const DataMap* instance) {
    auto key = [](const char* field) { return overrideKey({KIND, field}); };
    const DataIndexManager& index = DataIndexManager::getInstance();
    // "in" can name several faces, combined into the mask that isEntryFace tests bit by bit, while
    // "out" gives a single face.
    const int entry =
        index.parseEnumBitSet<PortalFace>(ValueMapUtils::tryGetString("in", record, key("in"), instance, ""));
    const PortalFace exit =
        index.getClass<PortalFace>(ValueMapUtils::tryGetString("out", record, key("out"), instance, ""));
    return create(entry, exit, ValueMapUtils::tryGetBool("blocked", record, key("blocked"), instance, false));
}

void PortalComponent::initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance) {
    auto* portal = static_cast<PortalComponent*>(component);
    portal->_opposite = ValueMapUtils::tryGetString(OPPOSITE, init, OPPOSITE, instance, "");
    // onPostInit compares this with the owner it finds then, so it has to be recorded before the
    // call is queued.
    portal->_entity = engine::WeakRef<Quenda::Entity>(portal->getOwner());
    auto* driver = dynamic_cast<GameDriver*>(LevelContext::getCurrent());
    // With no GameDriver as the current level nothing is queued: the name is kept, but the target
    // stays unresolved.
    if (!driver) return;
    if (!driver->isStarted()) {
        driver->addPostInitRunnable(portal, portal);
        return;
    }
    // Built during play: the level's start has passed; it looks once the current work is done.
    engine::RefPtr<PortalComponent> held(portal);
    // The captured reference keeps the component alive until the call; its entity may be gone by
    // then, which onPostInit checks.
    driver->defer([held] { held->onPostInit(); });
}

void PortalComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &PortalComponent::inflate, &PortalComponent::initPrototype);
}

void PortalComponent::onPostInit() {
    Quenda::Entity* owner = getOwner();
    // Cleared before the checks, so a lookup that fails leaves no target rather than an earlier
    // one.
    _target = {};
    if (!owner || owner != _entity.get() || owner->isDeleted()) return;
    LevelContext* level = LevelContext::getCurrent();
    Quenda::Entity* target = level && !_opposite.empty() ? level->getEntityByName(_opposite) : nullptr;
    if (target && target != owner && !target->isDeleted() && target->getComponent<PortalComponent>())
        _target = engine::WeakRef<Quenda::Entity>(target);
    // Runs whether or not a destination was found, so an unlinked portal shows this animation too.
    if (auto* animation = owner->getComponent<AnimationComponent>()) animation->changeAnimation(NORMAL);
}

Quenda::Entity* PortalComponent::getTarget() const {
    // The weak reference alone is not enough: an entity can be marked deleted, or lose its portal,
    // while it still exists.
    Quenda::Entity* target = _target.get();
    if (!target || target->isDeleted() || !target->getComponent<PortalComponent>()) return nullptr;
    return target;
}
