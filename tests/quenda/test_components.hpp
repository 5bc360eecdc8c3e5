/*
 * Supplies the components, systems and managers that the world tests share. The components are
 * plain data made through the component pool, where create hands its arguments to init. Probe and
 * Recorder write down the callbacks they receive, and their function hooks let a test act in the
 * middle of a step.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "quenda/aspect.hpp"
#include "quenda/component.hpp"
#include "quenda/entity_processing_system.hpp"
#include "quenda/manager.hpp"
#include "quenda/world.hpp"

namespace quenda_test {

using engine::RefPtr;

class Position : public Quenda::Component {
    QUENDA_CLASS_NAME(Position)
public:
    static RefPtr<Position> create(float x = 0, float y = 0) { return createPooled<Position>(x, y); }
    bool init(float ax, float ay) {
        x = ax;
        y = ay;
        return true;
    }
    // The counter is not cleared with the coordinates, so it tells how often this object went back
    // to the pool.
    void onIntoPool() override {
        x = y = 0;
        ++resets;
    }
    float x = 0, y = 0;
    int resets = 0;
};

class Velocity : public Quenda::Component {
    QUENDA_CLASS_NAME(Velocity)
public:
    static RefPtr<Velocity> create(float dx = 0, float dy = 0) { return createPooled<Velocity>(dx, dy); }
    // Sets both fields, so a reused object carries nothing over even without a reset on its way
    // into the pool.
    bool init(float x, float y) {
        dx = x;
        dy = y;
        return true;
    }
    float dx = 0, dy = 0;
};

class Tag : public Quenda::Component {
    QUENDA_CLASS_NAME(Tag)
public:
    // Fails for a negative value: the pooled create answers none.
    static RefPtr<Tag> create(int v = 0) { return createPooled<Tag>(v); }
    // Stores the value before judging it, so a refused object keeps the negative number until its
    // next init.
    bool init(int v) {
        value = v;
        return v >= 0;
    }
    int value = 0;
};

// A processing system with a given aspect that records what it sees; N makes distinct classes.
template <int N>
class Probe : public Quenda::EntityProcessingSystem {
    QUENDA_CLASS_NAME(Probe)
public:
    explicit Probe(const Quenda::Aspect& aspect) : EntityProcessingSystem(aspect) {}
    static RefPtr<Probe> create(const Quenda::Aspect& aspect) { return engine::makeRef<Probe>(aspect); }

    // Records before calling the hook, so the id is noted even if the hook deletes the entity or
    // ends the world.
    void process(Quenda::Entity* e) override {
        processed.push_back(e->getId());
        if (onProcess) onProcess(e);
    }
    void inserted(Quenda::Entity* e) override { insertedIds.push_back(e->getId()); }
    void removed(Quenda::Entity* e) override {
        removedIds.push_back(e->getId());
        if (onRemoved) onRemoved(e);
    }
    void initialize() override { ++initializations; }

    std::vector<unsigned> processed, insertedIds, removedIds;
    // Empty unless a test sets them, hence the checks before each call: calling an empty
    // std::function throws.
    std::function<void(Quenda::Entity*)> onProcess, onRemoved;
    int initializations = 0;
};

// Records every notification as "<kind> <id>".
class Recorder : public Quenda::Manager {
    QUENDA_CLASS_NAME(Recorder)
public:
    static RefPtr<Recorder> create() { return engine::makeRef<Recorder>(); }
    void initialize() override { ++initializations; }
    void added(Quenda::Entity* e) override { note("added", e); }
    void changed(Quenda::Entity* e) override { note("changed", e); }
    // The entry is written first, so the log is complete even when the hook removes this manager
    // or ends the world.
    void deleted(Quenda::Entity* e) override {
        note("deleted", e);
        if (onDeleted) onDeleted(e);
    }
    void enabled(Quenda::Entity* e) override { note("enabled", e); }
    void disabled(Quenda::Entity* e) override { note("disabled", e); }

    std::vector<std::string> log;
    std::function<void(Quenda::Entity*)> onDeleted;
    int initializations = 0;

private:
    void note(const char* what, Quenda::Entity* e) {
        log.push_back(std::string(what) + " " + std::to_string(e->getId()));
    }
};

inline Quenda::Aspect positionAndVelocity() {
    // The trailing 0 closes the list of class ids, so it must not be dropped when ids are added.
    return Quenda::Aspect::getAspectForAll({Position::classId(), Velocity::classId(), 0});
}

}  // namespace quenda_test
