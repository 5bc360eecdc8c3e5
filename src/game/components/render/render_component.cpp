#include "game/components/render/render_component.hpp"

#include <vector>

#include "data/value_map_utils.hpp"
#include "engine/scene/sprite.hpp"
#include "game/components/render/render_helper.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/override_key.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

engine::RefPtr<RenderComponent> RenderComponent::create(const engine::RefPtr<engine::Node>& node) {
    return createPooled<RenderComponent>(node);
}

bool RenderComponent::init(const engine::RefPtr<engine::Node>& node) {
    if (!node) return false;
    // A sprite given in code is an image; inflate and changeImage go by the description.
    setNode(node, true);
    clearCommandHandlers();
    addCommandHandler("changeImage", [this](const DataMap& parameters) { changeImage(parameters); });
    return true;
}

void RenderComponent::onIntoPool() {
    _node = nullptr;
    _sprite = nullptr;
    _isImage = false;
    _parts.clear();
    clearCommandHandlers();
}

void RenderComponent::setNode(const engine::RefPtr<engine::Node>& node, bool describedAsImage) {
    _node = node;
    // Only a real sprite can be flipped: an "image" record that is also tiled, or holds nested nodes or
    // a particle, builds another kind of node.
    _sprite = dynamic_cast<engine::Sprite*>(node.get());
    _isImage = describedAsImage && _sprite;
    _parts.clear();
    if (node)
        for (const auto& child : node->getChildren()) _parts.emplace_back(child);
}

bool RenderComponent::isPart(const std::vector<engine::WeakRef<engine::Node>>& parts, const engine::Node* child) {
    for (const auto& part : parts)
        if (part.get() == child) return true;
    return false;
}

engine::RefPtr<Quenda::Component> RenderComponent::inflate(const DataMap& record, const DataMap* instance) {
    engine::RefPtr<engine::Node> node = RenderHelper::createNode(record, instance, true);
    engine::RefPtr<RenderComponent> component = create(node);
    if (!component) return nullptr;
    if (!ValueMapUtils::find("image", record, overrideKey({KIND, "image"}), instance)) component->_isImage = false;
    return component;
}

void RenderComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &RenderComponent::inflate);
    ComponentRegistry::registerNodeOf(KIND, [](Quenda::Component* c) {
        auto* render = dynamic_cast<RenderComponent*>(c);
        return render ? render->getNode() : nullptr;
    });
}

bool RenderComponent::isFlippedX() const { return _isImage && _sprite->isFlippedX(); }
void RenderComponent::flipX() { flipX(!isFlippedX()); }
void RenderComponent::flipX(bool flipped) {
    if (_isImage) _sprite->setFlippedX(flipped);
}
bool RenderComponent::isFlippedY() const { return _isImage && _sprite->isFlippedY(); }
void RenderComponent::flipY() { flipY(!isFlippedY()); }
void RenderComponent::flipY(bool flipped) {
    if (_isImage) _sprite->setFlippedY(flipped);
}

// The new node takes the old one's place: position, visibility, parent, and the z-order and tag unless
// the description sets its own. Children added to the old node since it was built (effects, attachments)
// move across; the old node's own parts (tiles, nested nodes) go with it.
void RenderComponent::changeImage(const DataMap& description) {
    engine::RefPtr<engine::Node> node = RenderHelper::createNode(description, nullptr, true);
    if (!node) return;
    engine::RefPtr<engine::Node> old = _node;
    std::vector<engine::WeakRef<engine::Node>> oldParts = std::move(_parts);
    setNode(node, ValueMapUtils::find("image", description) != nullptr);
    if (!old) return;
    node->setPosition(old->getPosition());
    node->setVisible(old->isVisible());
    if (!ValueMapUtils::find("zorder", description)) node->setLocalZOrder(old->getLocalZOrder());
    if (!ValueMapUtils::find("tag", description)) node->setTag(old->getTag());
    std::vector<engine::RefPtr<engine::Node>> children = old->getChildren();
    for (const auto& child : children) {
        if (isPart(oldParts, child.get())) continue;
        child->removeFromParentAndCleanup(false);
        node->addChild(child, child->getLocalZOrder());
    }
    if (engine::Node* parent = old->getParent()) {
        parent->addChild(node, node->getLocalZOrder());
        old->removeFromParentAndCleanup(true);
    }
}
