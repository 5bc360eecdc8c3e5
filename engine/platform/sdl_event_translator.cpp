/*
 * Translates SDL events into the engine's input, background and quit events. The left mouse button
 * acts as touch 0 and fingers take ids from 1, with their last positions remembered between calls.
 * That memory lets a loss of focus cancel each held touch where it was last seen. One SDL event
 * can therefore give no event, one or several, and the caller must handle them in order.
 */
#include "engine/platform/sdl_event_translator.hpp"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {

PlatformEvent input(InputEvent::Type type, int id, Vec2 screen) {
    PlatformEvent e;
    e.input.type = type;
    e.input.touchId = id;
    e.input.screen = screen;
    return e;
}

PlatformEvent kind(PlatformEvent::Kind k) {
    PlatformEvent e;
    e.kind = k;
    return e;
}

}  // namespace

// Returns the id of a known finger, or -1 for an unknown one unless create is set. A repeated
// press of the same finger keeps its id.
int SdlEventTranslator::fingerSlot(int64_t fingerId, bool create) {
    auto it = _fingers.find(fingerId);
    if (it != _fingers.end()) return it->second.id;
    if (!create) return -1;
    // The lowest free id from 1 up, so ids stay small and are reused as fingers lift.
    auto taken = [this](int id) {
        return std::any_of(_fingers.begin(), _fingers.end(), [id](const auto& entry) { return entry.second.id == id; });
    };
    // Id 0 belongs to the mouse. With ids 1 and 3 in use, the next finger gets 2.
    int id = 1;
    while (taken(id)) ++id;
    _fingers[fingerId] = Finger{id, Vec2()};
    return id;
}

std::vector<PlatformEvent> SdlEventTranslator::translate(const SDL_Event& event, int windowWidth, int windowHeight) {
    using Type = InputEvent::Type;
    std::vector<PlatformEvent> out;
    switch (event.type) {
        case SDL_QUIT: out.push_back(kind(PlatformEvent::Kind::QUIT)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as finger events too; the mouse copies SDL makes of them would double them.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Only changes of state pass. After a loss of focus has cancelled the touch, the late
            // button release finds _mouseDown false and is dropped, so the touch does not end
            // twice.
            if (down == _mouseDown) break;
            _mouseDown = down;
            _mouseLast = Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            out.push_back(input(down ? Type::TOUCH_BEGAN : Type::TOUCH_ENDED, 0, _mouseLast));
            break;
        }
        case SDL_MOUSEMOTION:
            // Motion without a held button is hovering, which has no touch to move.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
            _mouseLast = Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            out.push_back(input(Type::TOUCH_MOVED, 0, _mouseLast));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Skips the finger events SDL makes from the mouse, which has its own cases above.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            int64_t finger = event.tfinger.fingerId;
            int id = fingerSlot(finger, event.type == SDL_FINGERDOWN);
            if (id < 0) break;  // moves or lifts of a finger we never saw go down
            // SDL gives finger positions as fractions of the window: x 0.5 in a width of 960
            // becomes 480.
            Vec2 at(event.tfinger.x * static_cast<float>(windowWidth),
                    event.tfinger.y * static_cast<float>(windowHeight));
            Type type = event.type == SDL_FINGERDOWN ? Type::TOUCH_BEGAN
                        : event.type == SDL_FINGERUP ? Type::TOUCH_ENDED
                                                     : Type::TOUCH_MOVED;
            // Lifting frees the id for the next finger; otherwise the position is kept for a
            // possible cancel.
            if (event.type == SDL_FINGERUP)
                _fingers.erase(finger);
            else
                _fingers[finger].last = at;
            out.push_back(input(type, id, at));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Keycode key = event.key.keysym.sym;
            bool down = event.type == SDL_KEYDOWN;
            // Only the first press is reported, because BACK already stands for a press and its
            // release together.
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                if (down && !event.key.repeat) out.push_back(input(Type::BACK, 0, Vec2()));
                break;
            }
            if (event.key.repeat) break;  // held keys stay down; repeats are not new presses
            const char* name = SDL_GetKeyName(key);
            if (!name || !*name) break;
            PlatformEvent e = input(down ? Type::KEY_DOWN : Type::KEY_UP, 0, Vec2());
            e.input.key = name;
            out.push_back(e);
            break;
        }
        case SDL_WINDOWEVENT: {
            Uint8 w = event.window.event;
            // Minimising can bring both events, and coming back can too; _background lets only the
            // first of each pair through.
            bool leave = w == SDL_WINDOWEVENT_FOCUS_LOST || w == SDL_WINDOWEVENT_MINIMIZED;
            bool back = w == SDL_WINDOWEVENT_FOCUS_GAINED || w == SDL_WINDOWEVENT_RESTORED;
            if (leave && !_background) {
                _background = true;
                // A touch held while focus goes away would never end otherwise.
                if (_mouseDown) {
                    _mouseDown = false;
                    out.push_back(input(Type::TOUCH_CANCELLED, 0, _mouseLast));
                }
                for (const auto& [sdlId, finger] : _fingers)
                    out.push_back(input(Type::TOUCH_CANCELLED, finger.id, finger.last));
                // Once forgotten, a finger still on the glass gives no more moves or lifts until
                // it goes down again. The cancels are placed ahead of the background event.
                _fingers.clear();
                out.push_back(kind(PlatformEvent::Kind::ENTER_BACKGROUND));
            } else if (back && _background) {
                _background = false;
                out.push_back(kind(PlatformEvent::Kind::ENTER_FOREGROUND));
            }
            break;
        }
        default: break;
    }
    return out;
}

}  // namespace engine
