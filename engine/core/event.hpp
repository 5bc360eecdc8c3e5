/*
 * Carries what happened from its sender to the listeners: a base with a type tag and a stop flag,
 * and one subclass each for touches, keys and named custom events. The dispatcher picks the
 * subclass by the tag and checks the flag between listeners.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/key_code.hpp"

namespace engine {

class Touch;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    virtual ~Event() = default;

    Type getType() const { return _type; }
    // Listeners after the current one do not hear this event.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }

protected:
    // The tag must match the subclass, because the dispatcher casts by it without a check.
    explicit Event(Type type) : _type(type) {}

private:
    Type _type;
    bool _stopped = false;
};

class EventTouch : public Event {
public:
    enum class Code { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch(Code code, std::vector<Touch*> touches)
        : Event(Type::TOUCH), _code(code), _touches(std::move(touches)) {}
    Code getCode() const { return _code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }

private:
    Code _code;
    // Not owned: the sender keeps the touches alive until the dispatch is over.
    std::vector<Touch*> _touches;
};

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed) : Event(Type::KEYBOARD), _key(key), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _key; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _key;
    bool _pressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(Type::CUSTOM), _name(std::move(name)), _userData(userData) {}
    const std::string& getEventName() const { return _name; }
    void* getUserData() const { return _userData; }

private:
    std::string _name;
    // Passed through as given; the event neither owns nor frees it.
    void* _userData;
};

}  // namespace engine
