#pragma once

#include "engine/base/ref.hpp"
#include "quenda/aspect.hpp"
#include "quenda/class_name.hpp"
#include "quenda/entity.hpp"
#include "quenda/entity_observer.hpp"
#include "quenda/set.hpp"

namespace Quenda {

class World;

// Receives every entity that matches its aspect; the world runs it once per step unless passive.
class EntitySystem : public engine::Ref, public EntityObserver, public IClassName {
public:
    using EntitySet = Set<Entity>;

    // System indices 0, 1, 2 ... per system class id, process-wide.
    class SystemIndexManager {
    public:
        static unsigned getIndexFor(unsigned classId);
    };

    explicit EntitySystem(const Aspect& aspect);

    void added(Entity* entity) override { check(entity); }
    void changed(Entity* entity) override { check(entity); }
    void deleted(Entity* entity) override { removeIfMember(entity); }
    void enabled(Entity* entity) override { check(entity); }
    void disabled(Entity* entity) override { removeIfMember(entity); }

    virtual void begin() {}
    virtual void end() {}
    virtual void processEntities(const EntitySet& entities) = 0;
    virtual bool checkProcessing() = 0;
    virtual void initialize() {}
    virtual void inserted(Entity*) {}
    virtual void removed(Entity*) {}
    virtual bool isPassive() const { return _passive; }
    virtual void setPassive(bool passive) { _passive = passive; }

    // One run: begin, processEntities, end, when checkProcessing answers true.
    void process();

    const EntitySet& getActives() const { return _actives; }
    const Aspect& getAspect() const { return _aspect; }
    bool isDummy() const { return _dummy; }
    unsigned getSystemIndex() const { return _systemIndex; }
    World* getWorld() const { return _world; }

private:
    friend class World;
    void check(Entity* entity);
    void removeIfMember(Entity* entity);
    void insertMember(Entity* entity);
    void removeMember(Entity* entity);

    unsigned _systemIndex = 0;
    EntitySet _actives;
    Aspect _aspect;
    BitSet _allSet, _exclusionSet, _oneSet;
    bool _passive = false;
    bool _dummy = false;
    World* _world = nullptr;  // the world owns its systems
};

}  // namespace Quenda
