/*
 * Picks the entities that have at least one of four components and advances their clocks once per
 * pass. The frame time is read in begin and shared by every process call of that pass. The mappers
 * are filled in initialize, so it must run before any entity is processed.
 */
#include "game/timing/timing_system.hpp"

#include "game/components/autodie/auto_die_component.hpp"
#include "game/components/spawner/spawner_component.hpp"
#include "game/powers/power_component.hpp"
#include "game/timing/timing_component.hpp"
#include "quenda/entity.hpp"

TimingSystem::TimingSystem(GameDriver& driver)
    : EntityProcessingSystem(
          Quenda::Aspect::getAspectForOne({AutoDieComponent::classId(), PowerComponent::classId(),
                                           TimingComponent::classId(), SpawnerComponent::classId(), 0})),
      _driver(driver) {}

void TimingSystem::initialize() {
    _autoDie = Quenda::ComponentMapper<AutoDieComponent>(getWorld());
    _power = Quenda::ComponentMapper<PowerComponent>(getWorld());
    _timing = Quenda::ComponentMapper<TimingComponent>(getWorld());
}

void TimingSystem::begin() { _delta = getWorld()->getDelta(); }

void TimingSystem::process(Quenda::Entity* entity) {
    if (!entity || entity->isDeleted()) return;
    // A removed entity has nothing left to count.
    if (_autoDie.get(entity) && AutoDieComponent::countDown(_driver, entity, _delta)) return;
    // Power states stand still while their component is inactive; the timed effects below have no
    // such check.
    if (PowerComponent* power = _power.get(entity); power && power->isActive()) power->advance(_delta);
    SpawnerComponent::step(entity, _delta);
    if (TimingComponent* timing = _timing.get(entity)) timing->update(_delta);
}
