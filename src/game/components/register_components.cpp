#include "game/components/register_components.hpp"

#include "game/components/animation/animation_component.hpp"
#include "game/components/button/button_component.hpp"
#include "game/components/conveyor/conveyor_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/magnet/magnet_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/components/pickup/pickup_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/physics/physics_component.hpp"

void registerComponentKinds() {
    PhysicsComponent::registerKind();
    RenderComponent::registerKind();
    AnimationComponent::registerKind();
    ConveyorComponent::registerKind();
    MonsterComponent::registerKind();
    PickupComponent::registerKind();
    MagnetComponent::registerKind();
    ButtonComponent::registerKind();
    DataComponent::registerKind();
}
