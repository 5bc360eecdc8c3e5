#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/input_event.hpp"

namespace desktop {

struct ScriptedEvent {
    int frame = 0;
    int line = 0;  // in the script, for errors
    engine::InputEvent event;
};

// A script of input events, one a line: "FRAME key down|up NAME", "FRAME touch
// began|moved|ended|cancelled ID X Y" (screen pixels), "FRAME back". Blank lines and lines starting with
// '#' are skipped. A touch must begin before it moves or ends, and cannot begin while it is down.
struct InputScript {
    std::vector<ScriptedEvent> events;  // in frame order, lines of one frame in file order
    std::string error;                  // "line N: why"; empty when the whole script is sound
    bool ok() const { return error.empty(); }
};

InputScript parseInputScript(std::string_view text);

}  // namespace desktop
