#pragma once

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

class GameDriver;

// An entity that removes itself after a time (a puff, a corpse, a spit), with or without the dying
// effect. The timing system counts it down with `countDown`.
class AutoDieComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(AutoDieComponent)
public:
    static constexpr const char* KIND = "autodie";

    // A time that is not finite reads 0 (the entity goes at the first count).
    static engine::RefPtr<AutoDieComponent> create(float time = 0, bool fadeOut = false);
    bool init(float time, bool fadeOut);

    // "time" and "fadeOut" of the prototype's "autodie" record.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    float getTime() const { return _time; }
    bool isFadeOut() const { return _fadeOut; }
    float getElapsed() const { return _elapsed; }

    // Adds dt while active; true once the time is up.
    bool advance(float dt);
    // The self-removal step of one frame: when the entity's time is up, the driver removes it, with the
    // dying effect when it fades out. True when it was removed.
    static bool countDown(GameDriver& driver, Quenda::Entity* entity, float dt);

private:
    friend class Quenda::Component;
    AutoDieComponent() = default;

    float _time = 0;
    bool _fadeOut = false;
    float _elapsed = 0;
};
