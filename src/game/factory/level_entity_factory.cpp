/*
 * Builds the level objects that need more than a plain prototype: the hero, check poles and moving
 * platforms. The hero is put together in code from a sprite, a physics body and components, while
 * the other two go through EntityFactory with an instance record. A moving platform is then placed
 * and given speeds, pauses and bounds read from its level object. Level objects are measured in
 * pixels and physics in metres, so positions are converted with PTM_RATIO on the way. The hero
 * needs both a current LevelContext and a current PhysicsWorld.
 */
#include "game/factory/level_entity_factory.hpp"

#include <cmath>

#include "data/animation_manager.hpp"
#include "data/animation_property.hpp"
#include "data/data_enums.hpp"
#include "data/data_error.hpp"
#include "data/image_factory.hpp"
#include "data/value_map_utils.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/magnet/magnet_component.hpp"
#include "game/components/mover/mover_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/components/render/render_system.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/factory/level_context.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_units.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"
#include "quenda/world.hpp"

namespace {
// The hero's frame animations: state name and catalogue name.
constexpr std::pair<const char*, const char*> HERO_ANIMATIONS[] = {
    {"idle", "char-idle"}, {"walk", "char-walk"}, {"jump", "char-jump"}, {"attack", "char-attack"}};

// Box2D lets two fixtures touch only if each one's mask includes the other's category, so the
// other side must accept Character too. Group index 0 leaves the decision to these bits. The
// filter belongs to fixtures, not bodies, hence the loop.
void setHeroFilter(b2Body* body) {
    b2Filter filter;
    filter.categoryBits = static_cast<uint16_t>(PhysicsBit::Character);
    filter.maskBits =
        static_cast<uint16_t>(static_cast<int>(PhysicsBit::Platform) | static_cast<int>(PhysicsBit::Monster) |
                              static_cast<int>(PhysicsBit::Pickup));
    filter.groupIndex = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(filter);
}

using Lirana::ValueMapUtils;

// The motion a "MovingPlatforms" object asks for, as read from its properties.
struct PlatformMotion {
    // Speeds are in metres per second and the offset in metres. A pause missing from the object is
    // -1, while a missing first delay is 0.
    float forwardSpeed, backwardSpeed, pauseAtMax, pauseAtMin, firstDelay, offset;
};

float readSpeed(const DataMap& object, const char* key) {
    const float v = ValueMapUtils::tryGetFloat(key, object, 0);
    // A body given more would leave the level in a frame; backwards is what the other speed is for.
    if (!std::isfinite(v) || v < 0 || v > MoverComponent::MAX_SPEED)
        reportDataError("MovingPlatforms", key, "not a speed from 0 to 1000 m/s; clamped");
    return v;
}

PlatformMotion readMotion(const DataMap& object) {
    const float velocity = readSpeed(object, "velocity");
    const float delay = ValueMapUtils::tryGetFloat("delay", object, -1);
    PlatformMotion m{};
    // A nonzero "velocity" sets both directions, and the separate keys are then not even read:
    // "velocity" 3 with "velocityUp" 5 gives 3 and 3.
    m.forwardSpeed = velocity != 0 ? velocity : readSpeed(object, "velocityUp");
    m.backwardSpeed = velocity != 0 ? velocity : readSpeed(object, "velocityDown");
    // Only a positive "delay" covers both ends. With "delay" 0, "delayUp" 2 and no "delayDown",
    // the pauses become 2 at the maximum and -1 at the minimum.
    m.pauseAtMax = delay > 0 ? delay : ValueMapUtils::tryGetFloat("delayUp", object, -1);
    m.pauseAtMin = delay > 0 ? delay : ValueMapUtils::tryGetFloat("delayDown", object, -1);
    m.firstDelay = ValueMapUtils::tryGetFloat("firstDelay", object, 0);
    m.offset = ValueMapUtils::tryGetFloat("offset", object, 0);
    return m;
}

// Body and node together, as the level places everything.
void place(Quenda::Entity* entity, const b2Vec2& position) {
    Quenda::World* world = entity->getWorld();
    if (RenderSystem* render = world ? world->getSystem<RenderSystem>() : nullptr) {
        // The render system is preferred because it moves node and body together; without one,
        // only the body is moved, with its angle set to 0.
        render->updatePhysicsPosition(entity, position);
    } else if (auto* physics = entity->getComponent<PhysicsComponent>()) {
        physics->setBodyTransform(position, 0);
    }
}

}  // namespace

// Gives null when there is no level or no physics world, or when the sprite component or body
// cannot be made.
engine::RefPtr<Quenda::Entity> LevelEntityFactory::createCharacterEntity() {
    LevelContext* context = LevelContext::getCurrent();
    PhysicsWorld* physics = PhysicsWorld::getCurrent();
    Quenda::World* world = context ? context->getEntityWorld() : nullptr;
    // Box2D does not allow bodies to be created while the world is locked during a step, so this
    // must not be called from a contact callback.
    if (!world || !physics || physics->isLocked()) return nullptr;

    auto render = RenderComponent::create(ImageFactory::createHeroSprite());
    b2Body* body = PhysicsFactory::createCharacterBox(physics->getWorld(), b2Vec2(1.0f, 1.25f));
    if (!render || !body) {
        // No component holds the body yet, so it has to be destroyed here by hand.
        if (body) physics->getWorld().DestroyBody(body);
        return nullptr;
    }
    setHeroFilter(body);
    auto physicsComponent = PhysicsComponent::create(body);
    auto animation = AnimationComponent::create();
    AnimationManager* animations = AnimationManager::getInstance();
    for (const auto& [state, name] : HERO_ANIMATIONS) {
        // An animation missing from the catalogue is left out, and the hero is still built without
        // that state.
        if (AnimationProperty* property = animations->getAnimation(name)) {
            animation->addAnimation(state, property);
        }
    }

    // Powers and speech join the hero when their components exist.
    auto magnet = MagnetComponent::create(30, 0.01f, 8);
    auto data = DataComponent::create();

    engine::RefPtr<Quenda::Entity> hero = world->createEntity();
    hero->addComponent(render);
    hero->addComponent(physicsComponent);
    hero->addComponent(animation);
    if (magnet) hero->addComponent(magnet);
    if (data) hero->addComponent(data);
    // The body's user data is derived from the entity, so it can be filled in only once the entity
    // exists; it is set before the hero joins the world.
    BodyUserData::fromEntity(hero.get()).applyTo(body);
    hero->addToWorld();
    return hero;
}

engine::RefPtr<Quenda::Entity> LevelEntityFactory::createCheckPole(const engine::Vec2& position,
                                                                   const engine::Size& size) {
    // Lives on the stack and is lent to the factory for this call only. It has no "ename", so the
    // pole is not registered under a name.
    DataMap instance;
    instance["x"] = position.x;
    instance["y"] = position.y;
    instance["width"] = size.width;
    instance["height"] = size.height;
    return EntityFactory::createFromPrototype(CHECK_POLE, &instance);
}

// The level object doubles as the instance record, so an "ename" in it names the platform.
engine::RefPtr<Quenda::Entity> LevelEntityFactory::createMovingPlatform(const std::string& type,
                                                                        const DataMap& object) {
    engine::RefPtr<Quenda::Entity> entity = EntityFactory::createFromPrototype(MOVER_PREFIX + type, &object);
    auto* mover = entity ? entity->getComponent<MoverComponent>() : nullptr;
    if (!mover) {
        if (entity) {
            reportDataError("prototype " + std::string(MOVER_PREFIX) + type, "mover", "missing; no moving platform");
            // The factory has already added the entity to the world, so a platform without a mover
            // must be taken out again.
            entity->deleteFromWorld();
        }
        return nullptr;
    }
    const PlatformMotion motion = readMotion(object);
    const float x = ValueMapUtils::tryGetFloat("x", object, 0), y = ValueMapUtils::tryGetFloat("y", object, 0);
    const float w = ValueMapUtils::tryGetFloat("width", object, 0), h = ValueMapUtils::tryGetFloat("height", object, 0);
    const engine::Size& size = mover->getSize();
    engine::Vec2 start;
    float rangeStart, rangeEnd;
    // Bounds are the object's two edges along the axis of travel, in metres; the start is a centre
    // point in pixels, half the mover's size plus the offset past the lower edge. If PTM_RATIO
    // were 32, x 64, width 320, a mover 2 m wide and offset 1 would give bounds 2 to 12 and start
    // x 64 + 32 + 32 = 128. Across the axis, the platform is centred in the object.
    if (mover->isHorizontal()) {
        rangeStart = x / PTM_RATIO;
        rangeEnd = (x + w) / PTM_RATIO;
        start =
            engine::Vec2(rangeStart * PTM_RATIO + size.width / 2 * PTM_RATIO + motion.offset * PTM_RATIO, y + h / 2);
    } else {
        rangeStart = y / PTM_RATIO;
        rangeEnd = (y + h) / PTM_RATIO;
        start =
            engine::Vec2(x + w / 2, rangeStart * PTM_RATIO + size.height / 2 * PTM_RATIO + motion.offset * PTM_RATIO);
    }
    place(entity.get(), pixelsToMeters(start));
    mover->setForwardSpeed(motion.forwardSpeed);
    mover->setBackwardSpeed(motion.backwardSpeed);
    mover->setPauseAtMax(motion.pauseAtMax);
    mover->setPauseAtMin(motion.pauseAtMin);
    mover->setFirstDelay(motion.firstDelay);
    mover->setBounds(rangeStart, rangeEnd);
    return entity;
}
