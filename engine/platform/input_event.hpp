#pragma once

#include <string>

#include "engine/base/geometry.hpp"

namespace engine {

// One input event as the platform sees it, before it becomes a touch or key event of the dispatcher.
// Screen positions are in window pixels, origin top-left, y down.
struct InputEvent {
    enum class Type { KEY_DOWN, KEY_UP, TOUCH_BEGAN, TOUCH_MOVED, TOUCH_ENDED, TOUCH_CANCELLED, BACK };
    Type type = Type::BACK;
    std::string key;  // key name (as SDL names keys: "A", "Space", "Left", ...)
    int touchId = 0;
    Vec2 screen;
};

}  // namespace engine
