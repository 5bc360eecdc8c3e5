#pragma once

#include "data/data_value.hpp"

class GameDriver;

// The tutorial's pictures, pointing hands and messages, per step (2: double jump, 3: attack, 4: run
// and jump). Each hint fades out and goes after 5 s; other steps show nothing.
class TutorialHints {
public:
    static constexpr const char* HAND = "tut-hand.png";
    static constexpr const char* DOUBLE_JUMP_PICTURE = "tut-double-jump.png";
    static constexpr float HINT_SECONDS = 5.0f;
    static constexpr int Z_ORDER = 50;

    static void show(GameDriver& driver, int step, const DataMap& record);
};
