#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/core/event_listener.hpp"
#include "engine/core/key_code.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"

namespace engine {
class Touch;
}

// The frame every modal dialog of a level shares: a shade over the game, a panel picture holding the
// dialog's contents, and buttons placed on it. It takes every touch while shown; buttons answer taps
// and their keys, and the back key (its entry on the back-key stack while it is in the scene) runs the
// back action. Input is ignored until the dialog has been shown, while its panel runs the show or
// close animation, and once it closes. A picture the pack lacks is reported once and drawn as a box.
class DialogLayer : public engine::Layer {
public:
    static constexpr int ANIMATION_TAG = 142393;
    static constexpr float ANIMATION_SECONDS = 0.25f;
    static constexpr const char* FONT = "Big_Bottom_Cartoon.ttf";
    static constexpr const char* MISSION_FONT = "ComicSansMS-Bold.ttf";
    static constexpr const char* PANEL_NAME = "dialog";
    static constexpr const char* SHADE_NAME = "bg";
    static constexpr const char* TITLE_NAME = "title";
    static constexpr const char* FRAME_PAUSED = "aero-frame-paused.png";
    static constexpr const char* BTN_RESTART = "aero-btnrestart";
    static constexpr const char* BTN_LEVELS = "aero-btnlevels";
    static constexpr const char* BTN_NEXT = "aero-btnnextlevel";
    static constexpr const char* BTN_SHARE = "aero-btnshare";

    // How a text is drawn: an outline when `outlineWidth` > 0, a drop shadow (0, -2) when `shadow`.
    struct TextStyle {
        float size = 24;
        engine::Color4B outline{0, 0, 0, 128};
        int outlineWidth = 0;
        bool shadow = false;
        engine::Color4B shadowColor{0, 0, 0, 255};
        const char* font = FONT;
    };

    // Where the end-of-level dialogs lead; `share` captures and posts, then calls its argument with
    // whether the post went out.
    struct EndActions {
        std::function<void()> restart;
        std::function<void()> levels;
        std::function<void()> next;
        std::function<void(std::function<void(bool posted)>)> share;
    };
    // Missions recorded as completed when the attempt began, by index.
    using MissionFlags = std::array<bool, 3>;

    // Adds the dialog to the running scene at its z-order (unless it has a parent) and opens it.
    void show();
    // Closes the panel, then runs `then` and leaves the scene; a second call does nothing.
    void close(std::function<void()> then = {});

    bool isAnimating() const;
    bool isClosing() const { return _closing; }
    bool isShown() const { return _shown; }
    int getDialogZOrder() const { return _zOrder; }
    engine::Node* getPanel() const { return _panel.get(); }
    engine::Label* getTitle() const { return _title.get(); }
    // Button names in the order they were added.
    std::vector<std::string> getButtonNames() const;
    engine::Node* getButton(const std::string& name) const;
    // The button's action, as a tap would run it: false when there is none or input is ignored now.
    bool press(const std::string& name);
    // The back key as the back-key stack delivers it.
    bool pressBack();

    void onEnter() override;
    void onExit() override;

protected:
    explicit DialogLayer(int zOrder) : _zOrder(zOrder) {}
    // The panel picture at `position`; the shade's colour (its alpha is the opacity over the game).
    bool initDialog(const std::string& panelFrame, const engine::Vec2& position, const engine::Color4B& shade,
                    float closedScale = 0.1f);
    static engine::RefPtr<engine::Label> addText(engine::Node& parent, const std::string& name, const std::string& text,
                                                 const engine::Vec2& position, const TextStyle& style);
    // The title is a text on the panel that tests and the trace read back.
    void setTitle(const std::string& text, const engine::Vec2& position, const TextStyle& style);
    // A picture from the loaded sheets; null (reported once) when the pack lacks it.
    static engine::RefPtr<engine::Sprite> addPicture(engine::Node& parent, const std::string& frame,
                                                     const engine::Vec2& position, int z = 0);
    // A button of two frames ("NAME-normal.png" and "NAME-pressed.png" from `frames`) on `parent` (the
    // panel by default); `caption` is drawn when the pack lacks the picture.
    engine::Node* addButton(const std::string& name, const std::string& frames, const std::string& caption,
                            const engine::Vec2& position, engine::KeyCode key, std::function<void()> action,
                            engine::Node* parent = nullptr);
    void setBackAction(std::function<void()> action) { _back = std::move(action); }
    // The show animation on the panel; dialogs that present themselves differently override it.
    virtual void present();
    void openPanel();
    void setShown() { _shown = true; }
    engine::Node* getShade() const { return _shade.get(); }
    uint8_t getShadeOpacity() const { return _shadeColor.a; }
    // Runs `action` at most once however many buttons or keys lead to it.
    std::function<void()> once(std::function<void()> action);

private:
    struct Button {
        std::string name;
        engine::KeyCode key;
        std::function<void()> action;
        engine::RefPtr<engine::Node> node;
    };

    bool accepting() const { return _shown && isRunning() && !_closing && !isAnimating(); }
    // Plays the click, then runs a copy: the action may close or remove the dialog.
    static void run(const std::function<void()>& action);
    bool onKey(engine::KeyCode key);
    const Button* buttonAt(const engine::Vec2& location) const;
    void onTouchEnded(engine::Touch* touch);

    int _zOrder;
    engine::Color4B _shadeColor;
    float _closedScale = 0.1f;
    bool _shown = false;
    bool _closing = false;
    bool _answered = false;
    engine::RefPtr<engine::Node> _shade;
    engine::RefPtr<engine::Node> _panel;
    engine::RefPtr<engine::Label> _title;
    std::vector<Button> _buttons;
    std::function<void()> _back;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touches;
    engine::RefPtr<engine::EventListenerKeyboard> _keys;
};
