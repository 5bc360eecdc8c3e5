#pragma once

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/entity.hpp"

class TimingComponent;

// A timed effect: begins the frame after it is added, may act every frame, and ends once its duration
// has passed. The entity is held weakly (it owns the effect through its timing component) and is
// checked before every use.
class TimingProtocol : public engine::Ref {
public:
    static constexpr const char* CLASS_KEY = "class";
    static constexpr const char* DURATION_KEY = "duration";

    // "class" (a TimingClass name; missing or unknown is Frozen) and "duration" (s, default 0).
    // "Custom" is made by code only: none.
    static engine::RefPtr<TimingProtocol> createFromData(const DataMap& description, TimingComponent& component);

    virtual TimingClass getTimingClass() const = 0;

    // In the order the timing component calls them; the base versions do nothing.
    virtual void init() {}
    virtual void begin() {}
    virtual void update(float dt) { (void)dt; }
    virtual void end() {}

    unsigned getId() const { return _id; }
    float getDuration() const { return _duration; }
    void setDuration(float seconds) { _duration = seconds; }
    // Adding time to a running effect extends it.
    void extend(float seconds) { _duration += seconds; }
    // -1 until it has begun, and again after it ended.
    float getElapsed() const { return _elapsed; }
    // None once the entity is gone or deleted.
    Quenda::Entity* getEntity() const;

private:
    friend class TimingComponent;
    void attach(Quenda::Entity* entity, unsigned id, float duration);

    engine::WeakRef<Quenda::Entity> _entity;
    unsigned _id = 0;
    float _duration = 0;
    float _elapsed = -1;
};

// The class identity each timing class answers.
template <TimingClass C>
class TimingOf : public TimingProtocol {
public:
    static constexpr TimingClass CLASS = C;
    TimingClass getTimingClass() const override { return C; }
};
