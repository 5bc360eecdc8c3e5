#include "game/driver/game_trace.hpp"

namespace {
GameTrace::Sink& sink() {
    static GameTrace::Sink s;
    return s;
}
}  // namespace

void GameTrace::setSink(Sink s) { sink() = std::move(s); }

bool GameTrace::isOn() { return static_cast<bool>(sink()); }

void GameTrace::event(const std::string& what) {
    if (Sink s = sink()) s(what);  // a copy: the sink may replace itself
}
