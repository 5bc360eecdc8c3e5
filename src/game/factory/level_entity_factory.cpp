#include "game/factory/level_entity_factory.hpp"

#include "data/animation_manager.hpp"
#include "data/animation_property.hpp"
#include "data/data_enums.hpp"
#include "data/image_factory.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/magnet/magnet_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/factory/level_context.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"
#include "quenda/world.hpp"

namespace {
// The hero's frame animations: state name and catalogue name.
constexpr std::pair<const char*, const char*> HERO_ANIMATIONS[] = {
    {"idle", "char-idle"}, {"walk", "char-walk"}, {"jump", "char-jump"}, {"attack", "char-attack"}};

void setHeroFilter(b2Body* body) {
    b2Filter filter;
    filter.categoryBits = static_cast<uint16_t>(PhysicsBit::Character);
    filter.maskBits = static_cast<uint16_t>(static_cast<int>(PhysicsBit::Platform) | static_cast<int>(PhysicsBit::Monster) |
                                            static_cast<int>(PhysicsBit::Pickup));
    filter.groupIndex = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(filter);
}
}  // namespace

engine::RefPtr<Quenda::Entity> LevelEntityFactory::createCharacterEntity() {
    LevelContext* context = LevelContext::getCurrent();
    PhysicsWorld* physics = PhysicsWorld::getCurrent();
    Quenda::World* world = context ? context->getEntityWorld() : nullptr;
    if (!world || !physics || physics->isLocked()) return nullptr;

    auto render = RenderComponent::create(ImageFactory::createHeroSprite());
    b2Body* body = PhysicsFactory::createCharacterBox(physics->getWorld(), b2Vec2(1.0f, 1.25f));
    if (!render || !body) {
        if (body) physics->getWorld().DestroyBody(body);
        return nullptr;
    }
    setHeroFilter(body);
    auto physicsComponent = PhysicsComponent::create(body);
    auto animation = AnimationComponent::create();
    AnimationManager* animations = AnimationManager::getInstance();
    for (const auto& [state, name] : HERO_ANIMATIONS) {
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
    BodyUserData::fromEntity(hero.get()).applyTo(body);
    hero->addToWorld();
    return hero;
}

engine::RefPtr<Quenda::Entity> LevelEntityFactory::createCheckPole(const engine::Vec2& position,
                                                                   const engine::Size& size) {
    DataMap instance;
    instance["x"] = position.x;
    instance["y"] = position.y;
    instance["width"] = size.width;
    instance["height"] = size.height;
    return EntityFactory::createFromPrototype(CHECK_POLE, &instance);
}
