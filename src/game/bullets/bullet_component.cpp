/*
 * Ties a bullet's behaviour to an entity's component and ends it when the component goes. Building
 * takes two steps: inflate makes the component with its special flag, and initPrototype adds the
 * behaviour, which needs the owner entity. Both the pool hook and the destructor end it through
 * stopProtocol.
 */
#include "game/bullets/bullet_component.hpp"

#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/bullets/bullet_protocols.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/override_key.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

engine::RefPtr<BulletComponent> BulletComponent::create(bool special) { return createPooled<BulletComponent>(special); }

bool BulletComponent::init(bool special) {
    // Both fields are set here because a reused object may bring values from its earlier use.
    _protocol = nullptr;
    _special = special;
    return true;
}

BulletComponent::~BulletComponent() { stopProtocol(); }

void BulletComponent::onIntoPool() {
    stopProtocol();
    _special = false;
}

engine::RefPtr<Quenda::Component> BulletComponent::inflate(const DataMap& record, const DataMap* instance) {
    return create(ValueMapUtils::tryGetBool("special", record, overrideKey({KIND, "special"}), instance, false));
}

void BulletComponent::initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance) {
    (void)instance;
    auto* bullet = dynamic_cast<BulletComponent*>(component);
    const DataValue* name = ValueMapUtils::find("class", init);
    // The factory is given the owner, so a component without one gets no behaviour. Each of these
    // exits leaves the current behaviour as it is.
    if (!bullet || !bullet->getOwner() || !name || !name->isString()) return;
    const BulletClass c = DataIndexManager::getInstance().getClass<BulletClass>(name->asString());
    bullet->setProtocol(BulletProtocolFactory::create(c, bullet->getOwner()));
}

void BulletComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &BulletComponent::inflate, &BulletComponent::initPrototype);
}

void BulletComponent::setProtocol(const engine::RefPtr<BulletProtocol>& protocol) {
    _protocol = protocol;
    // Runs after the assignment, so init already finds the behaviour through getProtocol. A null
    // argument just clears the field.
    if (protocol) protocol->init();
}

void BulletComponent::stopProtocol() {
    // Taken first: `stop` may end up here again (the bullet driver forgetting it).
    engine::RefPtr<BulletProtocol> protocol = std::move(_protocol);
    // Set explicitly, so a nested call finds null and does nothing, whatever the move left behind.
    // The local reference keeps the behaviour alive until its stop has returned.
    _protocol = nullptr;
    if (protocol) protocol->stop();
}
