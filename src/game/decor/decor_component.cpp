/*
 * Holds an entity's decorations in one container node laid over its render node. Data-built pieces
 * arrive through initPrototype and others through addDecor; both end up indexed by tag, and the
 * data-built ones also by class. Tag operations leave the class index alone, so a class entry can
 * outlive its place under the tag. That is why the removal command compares objects instead of
 * relying on the tag.
 */
#include "game/decor/decor_component.hpp"

#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/components/render/render_component.hpp"
#include "game/factory/component_registry.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

engine::RefPtr<DecorComponent> DecorComponent::create() { return createPooled<DecorComponent>(); }

bool DecorComponent::init() {
    clear();
    addCommandHandler("removeDecor", [this](const DataMap& p) {
        const std::string name = ValueMapUtils::tryGetString("class", p, "");
        const DecorClass c = DataIndexManager::getInstance().getClass<DecorClass>(name);
        auto it = _byClass.find(c);
        if (c == DecorClass::None || it == _byClass.end()) return;
        // This reference keeps the decoration alive once both maps have dropped it, because
        // removeOwn still works through the raw pointer.
        engine::RefPtr<DecorProtocol> built = it->second;
        _byClass.erase(it);
        removeOwn(built.get());
    });
    addCommandHandler("addDecor", [](const DataMap&) {});
    return true;
}

void DecorComponent::onIntoPool() {
    clear();
    clearCommandHandlers();
}

void DecorComponent::clear() {
    // The parent node holds its child too, so dropping our reference alone would leave the
    // container showing on the render node.
    if (_container) _container->removeFromParent();
    _container = nullptr;
    _byTag.clear();
    _byClass.clear();
    _size = engine::Size();
}

engine::RefPtr<Quenda::Component> DecorComponent::inflate(const DataMap&, const DataMap*) { return create(); }

// Can be called repeatedly: an existing container is kept, and a failed attempt may be retried
// once the owner has a render node. The size is taken only when the container is built.
bool DecorComponent::buildContainer() {
    if (_container) return true;
    Quenda::Entity* owner = getOwner();
    auto* render = owner ? owner->getComponent<RenderComponent>() : nullptr;
    engine::Node* node = render ? render->getNode() : nullptr;
    if (!node) return false;
    _size = node->getContentSize();
    _container = engine::Node::create();
    _container->setContentSize(_size);
    _container->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _container->setIgnoreAnchorPointForPosition(false);
    // With the middle as anchor, half the size lays the container exactly over the node: a 48 by
    // 96 node gives (24, 48).
    _container->setPosition(engine::Vec2(_size.width / 2, _size.height / 2));
    node->addChild(_container, CONTAINER_Z_ORDER);
    return true;
}

// A "decor_list" in the instance wins even when it is no vector; the init list is then not
// consulted.
void DecorComponent::initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance) {
    auto* decor = static_cast<DecorComponent*>(component);
    if (!decor || !decor->buildContainer()) return;
    const DataValue* list = nullptr;
    // Map objects give theirs as "@" and JSON text.
    DataValue placed;
    if (instance && instance->count("decor_list")) {
        placed = DataIndexManager::getValueOrMap("decor_list", *instance, DataValue::Null);
        list = &placed;
    }
    if (!list) {
        auto it = init.find("list");
        if (it != init.end()) list = &it->second;
    }
    if (!list || list->getType() != engine::Value::Type::VECTOR) return;
    for (const DataValue& element : list->asValueVector()) {
        if (element.getType() != engine::Value::Type::MAP) continue;
        const DataMap& d = element.asValueMap();
        engine::RefPtr<DecorProtocol> built = DecorProtocol::createFromData(decor->_size, d, instance);
        if (!built) continue;
        decor->addDecor(built);
        const DecorClass c =
            DataIndexManager::getInstance().getClass<DecorClass>(ValueMapUtils::tryGetString("decor", d, ""));
        // Two elements of one class share a tag, so the later one replaces the earlier in both
        // maps.
        decor->_byClass[c] = built;
    }
}

void DecorComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &DecorComponent::inflate, &DecorComponent::initPrototype);
}

DecorComponent* DecorComponent::obtain(Quenda::Entity* entity) {
    if (!entity || entity->isDeleted()) return nullptr;
    if (auto* held = entity->getComponent<DecorComponent>()) {
        held->buildContainer();
        return held;
    }
    engine::RefPtr<DecorComponent> made = create();
    if (!made) return nullptr;
    // The component must be added before its container is built, since buildContainer finds the
    // render node through the owner.
    entity->addComponent(made);
    entity->changedInWorld();
    made->buildContainer();
    return made.get();
}

void DecorComponent::addDecor(const engine::RefPtr<DecorProtocol>& decor) {
    if (!decor) return;
    buildContainer();
    removeDecor(decor->getTag());
    _byTag[decor->getTag()] = decor;
    if (_container && decor->getNode()) _container->addChild(decor->getNode(), decor->getNode()->getLocalZOrder());
}

void DecorComponent::removeDecor(int tag) {
    auto it = _byTag.find(tag);
    if (it == _byTag.end()) return;
    engine::RefPtr<DecorProtocol> gone = it->second;
    _byTag.erase(it);
    if (engine::Node* node = gone->getNode()) node->removeFromParent();
}

void DecorComponent::removeOwn(DecorProtocol* decor) {
    // A timed effect may have put its own decoration under the tag since: that one stays.
    auto it = _byTag.find(decor->getTag());
    if (it != _byTag.end() && it->second.get() == decor) _byTag.erase(it);
    // A node already replaced under its tag has been detached, so it is left alone here.
    if (engine::Node* node = decor->getNode(); node && node->getParent() == _container.get()) node->removeFromParent();
}

DecorProtocol* DecorComponent::getDecor(int tag) const {
    auto it = _byTag.find(tag);
    return it == _byTag.end() ? nullptr : it->second.get();
}

// Gives the piece that data built, even if another has since taken its tag.
DecorProtocol* DecorComponent::getDecorByClass(DecorClass decorClass) const {
    auto it = _byClass.find(decorClass);
    return it == _byClass.end() ? nullptr : it->second.get();
}
