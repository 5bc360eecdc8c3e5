/*
 * Carries out the visible and audible steps of a behaviour: animation changes, flips, rotation and
 * sounds. Options are parsed in the constructors, and each act first returns if the entity is
 * frozen, then looks up the component or node it needs and does nothing when that is missing.
 * Since these lookups happen on each run, no pointer to a component is kept between runs.
 */
#include "behaviour/tasks/display_tasks.hpp"

#include <box2d/b2_body.h>

#include <cmath>

#include "behaviour/behaviour_support.hpp"
#include "data/sound_driver.hpp"
#include "data/value_map_utils.hpp"
#include "engine/scene/node.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/render/render_component.hpp"
#include "lirana/visible_view.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {
// Degrees per radian, 180 / pi, since atan2 returns radians.
constexpr float DEGREES = 57.29578f;
}

AiAnimate::AiAnimate(Quenda::Entity* entity, const DataMap& description)
    : AiTaskProtocol(entity, description),
      _resetBefore(ValueMapUtils::tryGetBool("resetBefore", description, false)),
      _resetAfter(ValueMapUtils::tryGetBool("resetAfter", description, false)) {
    const DataValue* name = ValueMapUtils::find("animationName", description);
    if (name && name->isString()) {
        _kind = Kind::ONE;
        _name = name->asString();
    } else if (name && name->isVector()) {
        // Elements that are not strings are dropped, so the list can end up empty; _name is then
        // still empty too, and act passes it on.
        _kind = Kind::LIST;
        for (const DataValue& element : name->asValueVector())
            if (element.isString()) _names.push_back(element.asString());
    }
}

void AiAnimate::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity)) return;
    auto* animation = entity.getComponent<AnimationComponent>();
    if (!animation) return;
    // This restart comes before the change and so acts on the old state; the one at the end acts
    // on what the change has set.
    if (_resetBefore) animation->resetAnimation();
    if (_kind == Kind::ONE || (_kind == Kind::LIST && _names.empty())) {
        // An empty list shows no state, as an empty name does.
        animation->changeAnimation(_name);
    } else if (_kind == Kind::LIST) {
        // Cleared before queueing, so that the new list does not follow on from what was there.
        animation->clearAnimation();
        for (const std::string& name : _names) animation->enqueueAnimation(name);
    }
    if (_resetAfter) animation->resetAnimation();
}

AiFlip::AiFlip(Quenda::Entity* entity, const DataMap& description)
    : AiTaskProtocol(entity, description),
      _x(ValueMapUtils::tryGetBool("flippingX", description, false)),
      _y(ValueMapUtils::tryGetBool("flippingY", description, false)) {}

void AiFlip::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity)) return;
    RenderComponent* render = behaviour::renderOf(entity);
    if (!render) return;
    if (_x) render->flipX();
    if (_y) render->flipY();
}

void AiUpdateAngle::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity)) return;
    b2Body* body = behaviour::bodyOf(entity);
    engine::Node* node = behaviour::nodeOf(entity);
    if (!body || !node) return;
    const b2Vec2& v = body->GetLinearVelocity();
    // A velocity of (0, 1) has an angle of 90 and gives 180 - 90 = 90, while (1, 0) gives 180. A
    // body at rest also gives 180, because atan2(0, 0) is 0.
    node->setRotation(180.0f - std::atan2(v.y, v.x) * DEGREES);
}

AiPlaySound::AiPlaySound(Quenda::Entity* entity, const DataMap& description)
    : AiTaskProtocol(entity, description),
      _sound(ValueMapUtils::tryGetString("sound", description, "")),
      _ifNear(ValueMapUtils::tryGetBool("ifNear", description, true)) {}

void AiPlaySound::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity) || _sound.empty()) return;
    if (_ifNear) {
        engine::Node* node = behaviour::nodeOf(entity);
        if (!node) return;
        const engine::Node* parent = node->getParent();
        // The node's position is relative to its parent, so the parent converts it; without a
        // parent it is used as it stands.
        const engine::Vec2 p = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
        using View = Lirana::VisibleView;
        // Only the node's position counts, not its size. With a view from x 0 and a width of 800,
        // x must lie strictly between -100 and 900; y works the same way.
        const bool near = p.x > View::_x - NEAR_MARGIN && p.x < View::_x + View::_width + NEAR_MARGIN &&
                          p.y > View::_y - NEAR_MARGIN && p.y < View::_y + View::_height + NEAR_MARGIN;
        if (!near) return;
    }
    SoundDriver::getInstance()->playSound(_sound);
}
