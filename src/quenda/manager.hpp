#pragma once

#include "engine/base/ref.hpp"
#include "quenda/class_name.hpp"
#include "quenda/entity_observer.hpp"

namespace Quenda {

class World;

// Observes the same entity events as systems; registered with the world by class id.
class Manager : public engine::Ref, public EntityObserver, public IClassName {
public:
    void added(Entity*) override {}
    void changed(Entity*) override {}
    void deleted(Entity*) override {}
    void enabled(Entity*) override {}
    void disabled(Entity*) override {}
    virtual void initialize() = 0;

    World* getWorld() const { return _world; }
    void setWorld(World* world) { _world = world; }

private:
    World* _world = nullptr;  // the world owns its managers
};

}  // namespace Quenda
