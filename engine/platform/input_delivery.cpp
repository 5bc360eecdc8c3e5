/*
 * Turns platform input events into calls on the director. Touches are queued with their id and
 * window position, and keys are first looked up by name. Everything is queued on the director, and
 * events that arrive while no director exists are dropped.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

#include "engine/core/director.hpp"
#include "engine/core/key_code.hpp"
#include "engine/platform/run_loop.hpp"

namespace engine {

KeyCode keyCodeFromName(const std::string& name) {
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Letters and digits are computed as offsets, which relies on KeyCode listing A to Z and NUM_0
    // to NUM_9 in unbroken order: "c" gives A + 2.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::NUM_0) + (n[0] - '0'));
    // Keys are in lower case to match the lowered name. Several names may share one code, such as
    // "return" and "enter".
    static const std::unordered_map<std::string, KeyCode> named = {
        {"space", KeyCode::SPACE},         {"return", KeyCode::ENTER}, {"enter", KeyCode::ENTER},
        {"backspace", KeyCode::BACKSPACE}, {"tab", KeyCode::TAB},      {"escape", KeyCode::ESCAPE},
        {"back", KeyCode::BACK},           {"ac back", KeyCode::BACK}, {"left", KeyCode::LEFT_ARROW},
        {"right", KeyCode::RIGHT_ARROW},   {"up", KeyCode::UP_ARROW},  {"down", KeyCode::DOWN_ARROW},
        {"menu", KeyCode::MENU},
    };
    auto it = named.find(n);
    return it == named.end() ? KeyCode::NONE : it->second;
}

void deliverInput(const InputEvent& event) {
    Director* director = Director::peekInstance();
    // Peeking does not create a director just to receive input.
    if (!director) return;
    using Type = InputEvent::Type;
    auto touch = [&](EventTouch::Code code) { director->queueTouchesInFrame(code, {{event.touchId, event.screen}}); };
    switch (event.type) {
        case Type::TOUCH_BEGAN: touch(EventTouch::Code::BEGAN); break;
        case Type::TOUCH_MOVED: touch(EventTouch::Code::MOVED); break;
        case Type::TOUCH_ENDED: touch(EventTouch::Code::ENDED); break;
        case Type::TOUCH_CANCELLED: touch(EventTouch::Code::CANCELLED); break;
        case Type::KEY_DOWN:
        case Type::KEY_UP:
            // Unknown names give NONE and queue nothing, for the press and the release alike.
            if (KeyCode key = keyCodeFromName(event.key); key != KeyCode::NONE)
                director->queueKey(key, event.type == Type::KEY_DOWN);
            break;
        case Type::BACK:
            // A press and its release, as the back key of a phone arrives.
            director->queueKey(KeyCode::BACK, true);
            director->queueKey(KeyCode::BACK, false);
            break;
    }
}

}  // namespace engine
