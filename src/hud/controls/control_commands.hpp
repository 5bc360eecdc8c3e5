#pragma once

#include <functional>

#include "game/driver/move_direction.hpp"

// Where the controls send the hero commands. Empty members go to the current game driver, so a level
// needs no wiring; tests and the layout editor's checks may listen instead.
struct ControlCommands {
    std::function<void(MoveDirection)> go;
    std::function<void(bool pressed)> jump;
    std::function<void()> attack;
};
