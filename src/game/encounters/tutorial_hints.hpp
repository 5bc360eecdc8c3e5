#pragma once

#include "data/data_value.hpp"

class GameDriver;

// The tutorial's pictures, pointing hands and messages, per step (2: double jump, 3: attack, 4: run
// and jump). A hint goes once: faded out when its step is completed, or after 5 s; other steps show
// nothing.
class TutorialHints {
public:
    static constexpr const char* HAND = "tut-hand.png";
    static constexpr const char* DOUBLE_JUMP_PICTURE = "tut-double-jump.png";
    static constexpr float HINT_SECONDS = 5.0f;
    static constexpr float EXPIRED_FADE = 0.1f;
    static constexpr float COMPLETED_FADE = 0.25f;
    static constexpr int Z_ORDER = 50;

    static void show(GameDriver& driver, int step, const DataMap& record);
    // A jump completes the run-and-jump step when moving right, else the double-jump step after a
    // double jump.
    static void onJump(GameDriver& driver, bool movingRight, bool doubleJumped);
    // A throw completes the attack step.
    static void onAttack(GameDriver& driver);
};
