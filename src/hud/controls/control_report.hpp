#pragma once

#include <optional>
#include <string>

// What the touch controls of the running scene look like now, for the runner's summary line.
struct ControlReport {
    std::string controls;  // {"left":[x,y,scale],...}
    std::string mode;      // "play" in a level, "edit" or "try" in the layout editor

    // None when the running scene has no touch controls.
    static std::optional<ControlReport> current();
};
