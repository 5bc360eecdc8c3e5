#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/platform/input_event.hpp"

union SDL_Event;

namespace engine {

// What one SDL event means to the run loop.
struct PlatformEvent {
    enum class Kind { INPUT, ENTER_BACKGROUND, ENTER_FOREGROUND, QUIT };
    Kind kind = Kind::INPUT;
    InputEvent input;
};

// Turns SDL events into platform events: the mouse is touch 0 (moves count only while a button is held),
// fingers are touches 1, 2, ... for as long as they are down, keys keep SDL's names with Escape and the
// Android back key as "back", and losing or regaining focus sends the program to the background or back.
class SdlEventTranslator {
public:
    // `windowWidth` and `windowHeight` scale the normalised finger positions to window pixels.
    std::vector<PlatformEvent> translate(const SDL_Event& event, int windowWidth, int windowHeight);

private:
    int fingerSlot(int64_t fingerId, bool create);

    struct Finger {
        int id;
        Vec2 last;
    };
    bool _mouseDown = false;
    Vec2 _mouseLast;
    bool _background = false;
    std::unordered_map<int64_t, Finger> _fingers;  // by SDL finger id
};

}  // namespace engine
