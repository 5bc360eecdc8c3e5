#pragma once

#include <array>
#include <string>

#include "engine/base/ref.hpp"
#include "engine/scene/sprite.hpp"
#include "hud/controls/control_commands.hpp"
#include "hud/controls/custom_control_handle.hpp"
#include "lirana/button.hpp"

// The pieces of the custom controls in their parent: a sprite per control, its touch zone, and three
// invisible buttons (the move pad over the whole visible area, then jump and fire above it).
class CustomControlImpl {
public:
    using Control = CustomControlHandle::Control;
    static constexpr const char* ACTION_NORMAL = "btnaction-normal.png";
    static constexpr const char* ACTION_PRESSED = "btnaction-pressed.png";
    static constexpr const char* SHOOT_NORMAL = "btnshoot-normal.png";
    static constexpr const char* SHOOT_PRESSED = "btnshoot-pressed.png";
    static constexpr float ARROW_SCALE = 1.25f;
    static constexpr float BUTTON_SCALE = 1.25f;

    CustomControlImpl(engine::Node* parent, const CustomControlHandle::Coords& coords, ControlCommands commands);
    // Takes its pieces out of the parent; a held direction or jump is let go first, so the hero does
    // not run on when the controls go away under a finger.
    ~CustomControlImpl();
    CustomControlImpl(const CustomControlImpl&) = delete;
    CustomControlImpl& operator=(const CustomControlImpl&) = delete;

    // Where the control's sprite is (its layout position), in the parent.
    engine::Vec2 spritePosition(Control c) const;
    const engine::Rect& zone(Control c) const { return _zones[size_t(c)]; }
    engine::Sprite* sprite(Control c) const { return _sprites[size_t(c)].get(); }
    Lirana::Button* movePad() const { return _pad.get(); }
    Lirana::Button* jumpButton() const { return _jump.get(); }
    Lirana::Button* fireButton() const { return _fire.get(); }
    MoveDirection direction() const { return _direction; }

    // The handlers, reachable for tests; the touch location is taken in the parent.
    bool onMovePad(engine::Touch* touch, Lirana::TouchPhase phase);
    bool onJump(engine::Touch* touch, Lirana::TouchPhase phase);
    bool onFire(engine::Touch* touch, Lirana::TouchPhase phase);

private:
    void buildSprites(const CustomControlHandle::Coords& coords);
    void buildButtons(const CustomControlHandle::Coords& coords);
    void show(Control c, const char* frame);
    void place(engine::Vec2 at, Lirana::TouchPhase phase);
    void go(MoveDirection d);
    void jump(bool pressed);
    void attack();

    engine::WeakRef<engine::Node> _parent;
    ControlCommands _commands;
    std::array<engine::RefPtr<engine::Sprite>, CustomControlHandle::COUNT> _sprites;
    std::array<engine::Rect, CustomControlHandle::COUNT> _zones;
    engine::RefPtr<Lirana::Button> _pad, _jump, _fire;
    MoveDirection _direction = MoveDirection::NONE;
    int _padTouch = -1;  // the finger the pad follows; others on the pad change nothing
    bool _jumpHeld = false;
};
