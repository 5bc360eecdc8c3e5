#pragma once

class GameDriver;
class BodyUserData;

namespace Quenda {
class Entity;
}

// What hazards do to what touches them, and what an unprotected hero meets again.
class HazardRules {
public:
    // Acts on a begin contact whose tag the hazard hurts (a body it does not hurt is ground, counted by
    // the contact rules): the hero by hazard class, a bullet setting off a mine, a monster killed. A
    // hazard that does not persist then leaves its leftover and goes.
    static void onTouchingHazard(GameDriver& driver, Quenda::Entity* hazard, int otherTag, bool begin,
                                 const BodyUserData& other);
    // In normal play, once neither shield nor giant protects the hero, every touching contact of his
    // body with a monster or hazard is judged again for harm only (no stomp, no counter changes).
    static void onProtectorDecremented(GameDriver& driver);
};
