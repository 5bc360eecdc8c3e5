#pragma once

#include <functional>
#include <string>

#include "engine/base/color.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"
#include "lirana/tiled_button.hpp"

namespace engine {
class Label;
}

// The plain modal message box of the interface screens: a framed message with one or two buttons, or
// a framed content node, over a dimmed screen that takes every touch. The back key cancels. Callbacks
// do not close the dialog: each caller's callback calls dismiss(). Once dismissing, buttons and back do
// nothing.
class AlertDialog : public engine::Node {
public:
    using Callback = std::function<void(AlertDialog*)>;

    struct CreateParams {
        std::string message;
        std::string positiveText;
        // Empty: one button only.
        std::string negativeText;
        Callback positiveCallback;
        Callback negativeCallback;
        // The back key; without one, the negative callback, else the positive one (not with a content node).
        Callback cancelCallback;
        // Replaces the message and the buttons.
        engine::RefPtr<engine::Node> contentNode;
    };

    static constexpr const char* MESSAGE_FONT = "ComicSansMS-Bold.ttf";
    static constexpr const char* BUTTON_TEXT_FONT = "ComicSansMS-Bold.ttf";
    static constexpr float MESSAGE_FONT_SIZE = 32;
    static constexpr float BUTTON_TEXT_FONT_SIZE = 24;
    static constexpr engine::Color4B MESSAGE_COLOR{255, 255, 255, 255};
    static constexpr engine::Color4B BUTTON_TEXT_COLOR{255, 255, 255, 255};

    static constexpr const char* FRAME_PICTURE = "aero-frame-paused.png";
    static constexpr const char* LONG_BUTTON_NORMAL = "aero-btnlong-normal.png";
    static constexpr const char* LONG_BUTTON_PRESSED = "aero-btnlong-pressed.png";
    static constexpr const char* SHORT_BUTTON_NORMAL = "aero-btnshort-normal.png";
    static constexpr const char* SHORT_BUTTON_PRESSED = "aero-btnshort-pressed.png";

    static constexpr int Z_ORDER = 100;
    static constexpr int ANIMATION_TAG = 142393;
    static constexpr float SHOW_SECONDS = 0.3f;
    static constexpr float DISMISS_SECONDS = 0.2f;
    static constexpr uint8_t DIM_OPACITY = 192;

    // Node names, for callers and tests that look the parts up.
    static constexpr const char* FRAME_NAME = "frame";
    static constexpr const char* MESSAGE_NAME = "message";
    static constexpr const char* POSITIVE_NAME = "positive";
    static constexpr const char* NEGATIVE_NAME = "negative";
    static constexpr const char* CAPTION_NAME = "caption";
    static constexpr const char* BLOCKER_NAME = "blocker";
    static constexpr const char* DIM_NAME = "dim";

    // None, after one data error, when a picture the dialog needs is missing.
    static engine::RefPtr<AlertDialog> create(CreateParams params);

    // Adds the dialog to the running scene and opens it; nothing when there is no running scene or the
    // dialog was shown already.
    void show();
    // Closes the dialog, which then leaves the scene; later calls do nothing.
    void dismiss();
    bool isDismissing() const { return _dismissing; }

    engine::Sprite* getFrame() const { return _frame.get(); }
    engine::Label* getMessageLabel() const { return _message.get(); }
    Lirana::TiledButton* getPositiveButton() const { return _positive.get(); }
    Lirana::TiledButton* getNegativeButton() const { return _negative.get(); }
    Lirana::Button* getBlocker() const { return _blocker.get(); }
    engine::Sprite* getDimRectangle() const { return _dim.get(); }
    const Callback& getCancelCallback() const { return _cancel; }

    void onEnter() override;
    void onExit() override;

private:
    AlertDialog() = default;
    bool init(CreateParams params);
    static bool hasPictures(const CreateParams& params);
    void addMessage(const std::string& text);
    engine::RefPtr<Lirana::TiledButton> addButton(const char* name, const char* normal, const char* pressed,
                                                  const std::string& caption, Callback callback);
    void addShade();
    // A copy runs, with the dialog held: the callback may dismiss it or let it go.
    void answer(const Callback& callback);

    engine::RefPtr<engine::Sprite> _frame;
    engine::RefPtr<engine::Label> _message;
    engine::RefPtr<Lirana::TiledButton> _positive, _negative;
    engine::RefPtr<Lirana::Button> _blocker;
    engine::RefPtr<engine::Sprite> _dim;
    Callback _positiveCallback, _negativeCallback, _cancel;
    bool _shown = false;
    bool _dismissing = false;
};
