#pragma once

#include <box2d/b2_math.h>

#include <string>

#include "behaviour/ai_protocol.hpp"

// The flying boss: descends, then wanders and launches two kinds of projectiles until it is down to
// its last hit points, when it ends the fight and leaves. The data script is not run.
class AiBabaship : public AiProtocol {
public:
    enum class Phase { Descent, Fight, Leaving };
    static constexpr int LEAVING_HP = 3;
    static constexpr float LEAVING_SECONDS = 5.0f;
    static constexpr float TOWARDS_HERO = 0.75f;

    using AiProtocol::AiProtocol;

    void init() override;
    void update(float dt) override;

    Phase getPhase() const { return _phase; }
    int getWanderStep() const { return _wanderStep; }

private:
    void fight(Quenda::Entity& entity, float dt);
    void leave(Quenda::Entity& entity);
    void wander(Quenda::Entity& entity);
    void startSecond(Quenda::Entity& entity);
    void launchFirst(Quenda::Entity& entity);
    void launchSecond();
    // A projectile of the prototype 0.75 m towards the hero, its node grown in; the boss turns to the
    // hero. None when it cannot be built.
    engine::RefPtr<Quenda::Entity> launch(Quenda::Entity& entity, const std::string& prototype, bool& heroLeft);

    Phase _phase = Phase::Descent;
    float _descendingTime = 0, _delayR1 = 0, _delayR2 = 0;
    b2Vec2 _impulseR2{2, 5};
    std::string _r1, _r2;
    float _descent = 0, _wanderTimer = 0, _r1Timer = 0, _r2Timer = 0;
    int _wanderStep = 0;
    bool _reportedEmpty = false;
};
