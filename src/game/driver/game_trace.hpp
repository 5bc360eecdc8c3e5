#pragma once

#include <functional>
#include <string>

// A line per game event (jump, land, stomp, bounce, kill, life, state, dialog) for whoever listens:
// the runner's --trace file, tests. Silent when nobody does.
class GameTrace {
public:
    using Sink = std::function<void(const std::string& event)>;
    static void setSink(Sink sink);
    static void event(const std::string& what);
    static bool isOn();
};
