#pragma once

#include "quenda/component_mapper.hpp"
#include "quenda/entity_processing_system.hpp"

class AutoDieComponent;
class GameDriver;
class PowerComponent;
class TimingComponent;

// Every frame, for each entity with a self-removal countdown, power states or timed effects, in this
// order: the countdown (the driver removes the entity when its time is up), the power states' ages,
// then the timed effects.
class TimingSystem : public Quenda::EntityProcessingSystem {
    QUENDA_CLASS_NAME(TimingSystem)
public:
    explicit TimingSystem(GameDriver& driver);

    void initialize() override;
    void begin() override;
    void process(Quenda::Entity* entity) override;

private:
    GameDriver& _driver;
    Quenda::ComponentMapper<AutoDieComponent> _autoDie;
    Quenda::ComponentMapper<PowerComponent> _power;
    Quenda::ComponentMapper<TimingComponent> _timing;
    float _delta = 0;
};
