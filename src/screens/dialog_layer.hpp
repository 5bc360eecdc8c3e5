#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/event_listener.hpp"
#include "engine/core/key_code.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"

namespace engine {
class Touch;
}

// The frame every modal dialog of a level shares: a shade over the game, a panel with a title, a few
// lines of text and a row of buttons, all on the visible area. It takes every touch while shown;
// buttons answer taps and their keys, and the back key (its entry on the back-key stack while it is in
// the scene) runs the back action. Input is ignored while the panel opens or closes.
class DialogLayer : public engine::Layer {
public:
    static constexpr int ANIMATION_TAG = 142393;
    static constexpr float ANIMATION_SECONDS = 0.25f;
    static constexpr const char* FONT = "Big_Bottom_Cartoon.ttf";
    static constexpr const char* PANEL_NAME = "dialog";
    static constexpr const char* SHADE_NAME = "bg";
    static constexpr const char* TITLE_NAME = "title";

    // Adds the dialog to the running scene at its z-order (unless it has a parent) and opens it.
    void show();
    // Closes the panel, then runs `then` and leaves the scene; a second call does nothing.
    void close(std::function<void()> then = {});

    bool isAnimating() const;
    bool isClosing() const { return _closing; }
    int getDialogZOrder() const { return _zOrder; }
    engine::Node* getPanel() const { return _panel.get(); }
    engine::Label* getTitle() const { return _title.get(); }
    // Button names in their order on the panel.
    std::vector<std::string> getButtonNames() const;
    // The button's action, as a tap would run it: false when there is none or input is ignored now.
    bool press(const std::string& name);

    void onEnter() override;
    void onExit() override;

protected:
    explicit DialogLayer(int zOrder) : _zOrder(zOrder) {}
    // The shade's opacity (0-255) over the game.
    bool initDialog(const std::string& title, uint8_t shadeOpacity);
    // One more line of text under the title.
    void addLine(const std::string& name, const std::string& text);
    // Buttons sit in one row along the bottom of the panel, in the order added.
    void addButton(const std::string& name, const std::string& text, engine::KeyCode key, std::function<void()> action);
    void setBackAction(std::function<void()> action) { _back = std::move(action); }

private:
    struct Button {
        std::string name;
        engine::KeyCode key;
        std::function<void()> action;
        engine::RefPtr<engine::Node> node;
    };

    void layoutButtons();
    bool accepting() const { return isRunning() && !_closing && !isAnimating(); }
    // Plays the click, then runs a copy: the action may close or remove the dialog.
    static void run(const std::function<void()>& action);
    bool onKey(engine::KeyCode key);
    const Button* buttonAt(const engine::Vec2& location) const;
    void onTouchEnded(engine::Touch* touch);

    int _zOrder;
    uint8_t _shadeOpacity = 0;
    bool _closing = false;
    float _nextLineY = 0;
    engine::RefPtr<engine::Node> _shade;
    engine::RefPtr<engine::Node> _panel;
    engine::RefPtr<engine::Label> _title;
    std::vector<Button> _buttons;
    std::function<void()> _back;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touches;
    engine::RefPtr<engine::EventListenerKeyboard> _keys;
};
