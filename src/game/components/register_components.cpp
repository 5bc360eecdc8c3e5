/*
 * Fills the component registry by calling each component class's static registerKind in turn.
 * Pickups, portals and render components each hand over their KIND string, class id and inflate
 * function there, which ties the name of a data record to the code that builds from it.
 */
#include "game/components/register_components.hpp"

#include "behaviour/ai_component.hpp"
#include "game/bullets/bullet_component.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/autodie/auto_die_component.hpp"
#include "game/components/button/button_component.hpp"
#include "game/components/checkpoint/check_point_component.hpp"
#include "game/components/conveyor/conveyor_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/group/group_component.hpp"
#include "game/components/hazard/hazard_component.hpp"
#include "game/components/magnet/magnet_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/components/move/move_component.hpp"
#include "game/components/mover/mover_component.hpp"
#include "game/components/pickup/pickup_component.hpp"
#include "game/components/portal/portal_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/components/spawner/spawner_component.hpp"
#include "game/components/speech/speech_component.hpp"
#include "game/decor/decor_component.hpp"
#include "game/physics/physics_component.hpp"
#include "game/powers/power_component.hpp"
#include "game/timing/timing_component.hpp"

// A new class needs its include above as well as a call here; without the call, this function
// leaves its kind unregistered.
void registerComponentKinds() {
    PhysicsComponent::registerKind();
    // Also registers a getter for the component's node, so the registry can reach it from a plain
    // component pointer.
    RenderComponent::registerKind();
    AnimationComponent::registerKind();
    ConveyorComponent::registerKind();
    MonsterComponent::registerKind();
    // Passes inflate alone: a pickup looks up the prototypes it names while it is being inflated.
    PickupComponent::registerKind();
    MagnetComponent::registerKind();
    ButtonComponent::registerKind();
    DataComponent::registerKind();
    AiComponent::registerKind();
    MoverComponent::registerKind();
    MoveComponent::registerKind();
    AutoDieComponent::registerKind();
    CheckPointComponent::registerKind();
    HazardComponent::registerKind();
    // Passes initPrototype besides inflate, since a portal needs its owner and its destination's
    // name before it can be linked.
    PortalComponent::registerKind();
    BulletComponent::registerKind();
    PowerComponent::registerKind();
    TimingComponent::registerKind();
    DecorComponent::registerKind();
    SpeechComponent::registerKind();
    SpawnerComponent::registerKind();
    GroupComponent::registerKind();
}
