#pragma once

#include <box2d/b2_math.h>

#include <functional>
#include <string>

#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"
#include "engine/scene/sprite.hpp"
#include "game/driver/move_direction.hpp"
#include "quenda/entity.hpp"

class GameDriver;

// The state objects of the hero's states: a clock, a first-frame flag and the state's own values.
struct UpdateState : engine::Ref {
    float elapsed = 0;
    bool firstFrame = true;
};
struct InitialUpdateState : UpdateState {
    float duration = 1.75f;
};
struct TouchedUpdateState : UpdateState {};
struct DrownUpdateState : UpdateState {
    float duration = 1.0f;
};
struct BlownUpUpdateState : UpdateState {
    b2Vec2 explosion{0, 0};
    bool noEffect = false;
};
struct TeleportedUpdateState : UpdateState {
    engine::Vec2 exitPosition;  // pixels
    b2Vec2 exitImpulse{0, 0};
    engine::Vec2 targetPosition;  // pixels
    int exitFace = 0;
    engine::Vec2 cameraStart, cameraShift;
    float duration = 0;
    bool arrived = false;
    std::string effect;
};
struct GlancingUpdateState : UpdateState {
    b2Vec2 heroPosition{0, 0}, doorPosition{0, 0};
    engine::RefPtr<Quenda::Entity> door;
    engine::Vec2 cameraStart, cameraShift;
    float duration = 0;
    int phase = 0;
};
struct MeetingBossUpdateState : UpdateState {
    std::string bossPrototype, location, arrival, departure;
    float waitTime = 0;
};
struct DepartingUpdateState : UpdateState {
    engine::RefPtr<engine::Sprite> ship, beam;
    bool beamShown = false, shipLeaving = false, ended = false;
};

// The per-frame update of each hero state. Each runs the deferred actions and steps the world itself:
// work queued during a step waits for no particular state.
class GameDriverUpdater {
public:
    explicit GameDriverUpdater(GameDriver& driver) : _driver(driver) {}

    void update_Normal(float dt);
    void update_Punched(float dt);
    void update_Touched(float dt);
    void update_Drown(float dt);
    void update_BlownUp(float dt);
    void update_Teleported(float dt);
    void update_Glancing(float dt);
    void update_MeetingBoss(float dt);
    void update_Departing(float dt);

    // What a revived hero gets back, per state it died in.
    void reviveTouched(bool saved);
    void reviveDrown(bool saved);
    void reviveBlownUp(bool saved);

private:
    template <typename S>
    S* state() const;
    // Common to every revival: game over when not saved, a life and a shield when saved from zero.
    bool reviveCommon(bool saved);
    void finishRevive(bool releaseCamera);
    void panCamera(const engine::Vec2& start, const engine::Vec2& shift, float elapsed, float duration);
    void showShip(DepartingUpdateState& s);

    GameDriver& _driver;
};
