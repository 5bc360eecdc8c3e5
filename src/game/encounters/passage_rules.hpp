#pragma once

class b2Body;
class GameDriver;

namespace Quenda {
class Entity;
}

// Portals, buttons and doors: the ways the hero passes through the level.
class PassageRules {
public:
    static constexpr float EXIT_DISTANCE = 2.0f;
    static constexpr float BOUNCE_SECONDS = 0.2f;

    // In normal play, entering by one of the portal's entry faces sends the hero beside its target.
    static void onTouchingPortal(GameDriver& driver, Quenda::Entity* portal, b2Body* body);
    // The button's effect by class, then its pressed image.
    static void onPressingButton(GameDriver& driver, Quenda::Entity* button);
    // The normal image again, unless the button stays pressed.
    static void onReleasingButton(GameDriver& driver, Quenda::Entity* button);
    // The door's "open" animation; after the step its fixture becomes two side chains ("door.openSize",
    // "door.openOffset", "door.vertical"); "door" found.
    static void openDoor(GameDriver& driver, Quenda::Entity* door);
};
