#pragma once

#include <box2d/b2_math.h>

#include <functional>
#include <initializer_list>

#include "data/data_enums.hpp"

class b2Fixture;
class BulletComponent;
class GameDriver;

namespace Quenda {
class Entity;
}

// What bullets, bombs and mines do to the level. Called from contacts, inside the physics step: bodies
// are built, destroyed and moved only in deferred work, and whatever a rule takes out is retired once
// (its body's link cleared, then removed).
class BulletRules {
public:
    static constexpr const char* EXPLOSION_PROTOTYPE = "bulletexploding";

    // A bullet's fixture met another: its behaviour decides (begin), or hears the end.
    static void onBulletContact(GameDriver& driver, Quenda::Entity* bullet, b2Fixture* own, b2Fixture* other,
                                bool begin);
    // One hit point off a shootable monster; true when it was killed (and retired).
    static bool onBulletHitMonster(GameDriver& driver, BulletComponent* bullet, Quenda::Entity* monster);
    // The explosion a bullet leaves at `at` (metres), built after the step.
    static void createBulletExploding(GameDriver& driver, const b2Vec2& at);

    // A bomb's effect by its class (its settings from its data record), then the bomb goes. True when
    // the entity is a bomb that had not exploded yet.
    static bool explodeBomb(GameDriver& driver, Quenda::Entity* bomb);
    // A mine's blast: nearby mines tick 0.1 s per metre, the hero near it is blown up, the mine goes.
    // True when the entity is a mine that had not exploded yet.
    static bool explodeMine(GameDriver& driver, Quenda::Entity* mine);
    // Either of the two; false for anything else.
    static bool onEntityExploding(GameDriver& driver, Quenda::Entity* entity);

    using Visit = std::function<void(Quenda::Entity* entity, float distance)>;
    // The radial search of the encounter rules (`EntitySearch::enumerate`).
    static void enumerateEntities(GameDriver& driver, std::initializer_list<PhysicsTag> tags, const b2Vec2& centre,
                                  int rays, float radius, const Visit& visit);

    // The frozen effect on a monster for `seconds`, or extended by them.
    static void freezeMonster(Quenda::Entity* monster, float seconds);
    // A mine that explodes `seconds` from now, unless it already ticks.
    static void armMine(GameDriver& driver, Quenda::Entity* mine, float seconds);
};
