#pragma once

namespace Lirana {

// The phase of a touch as buttons hand it to their delegates and effects.
enum class TouchPhase {
    BEGAN = 0,
    MOVED = 1,
    ENDED = 2,
    CANCELLED = 3,
    // The press was given up: handed to a scroll view, or the finger slid off the control.
    ABANDONED = 4,
};

}  // namespace Lirana
