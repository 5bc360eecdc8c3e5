#pragma once

#include <functional>
#include <string>

#include "engine/scene/label.hpp"
#include "engine/scene/sprite.hpp"
#include "lirana/button.hpp"
#include "mirel/components/ink_button.hpp"
#include "mirel/components/paper.hpp"

namespace Mirel::Components {

// A modal message card with one or two flat buttons over a dimmed, touch-proof screen. It stays until
// `dismiss`; the back key runs the cancel callback and dismisses it.
class PaperDialog : public engine::Node {
public:
    using Callback = std::function<void(PaperDialog*)>;

    static constexpr engine::Color3B MESSAGE_COLOR{66, 66, 66};
    static constexpr engine::Color3B BUTTON_TEXT_COLOR{0, 102, 204};
    static constexpr engine::Color3B DIVIDER_COLOR{230, 230, 230};
    static constexpr float DIALOG_PADDING = 32;
    static constexpr float DIALOG_MIN_MARGIN = 64;
    static constexpr uint8_t DIM_OPACITY = 96;
    static constexpr int SCENE_Z = 100;

    struct CreateParams {
        std::string font;
        int fontSize = 0;
        std::string message;
        std::string positiveText;
        std::string negativeText;  // empty: one button only
        Callback positiveCallback;
        Callback negativeCallback;
        Callback cancelCallback;
    };

    // None when a picture or label cannot be made.
    static engine::RefPtr<PaperDialog> create(const CreateParams& params);

    // Onto the running scene, appearing.
    void show();
    // Disappears, then leaves its parent. Buttons take no more presses from the start.
    void dismiss();

    Paper* getCard() const { return _card.get(); }
    engine::Label* getMessageLabel() const { return _message.get(); }
    InkButton* getPositiveButton() const { return _positiveButton.get(); }
    InkButton* getNegativeButton() const { return _negativeButton.get(); }
    engine::Sprite* getDim() const { return _dim.get(); }
    Lirana::Button* getTouchBlocker() const { return _blocker.get(); }
    bool isDismissing() const { return _dismissing; }

    void onEnter() override;
    void onExit() override;

protected:
    PaperDialog() = default;
    virtual bool init(const CreateParams& params);

private:
    bool makeLabels(const CreateParams& params, float maxWidth);
    // Returns the button height.
    float makeButtons(float width);
    engine::RefPtr<InkButton> makeButton(const engine::Size& size, const engine::RefPtr<engine::Label>& label,
                                         const engine::Color3B& color, bool positive);
    bool makeCard(float width, float buttonHeight);
    void makeBackdrop();
    void onBack();

    engine::RefPtr<Paper> _card;
    engine::RefPtr<Lirana::Button> _blocker;
    engine::RefPtr<engine::Sprite> _dim;
    engine::RefPtr<engine::Label> _message, _positiveLabel, _negativeLabel;
    engine::RefPtr<InkButton> _positiveButton, _negativeButton;
    Callback _positive, _negative, _cancel;
    bool _dismissing = false;
};

}  // namespace Mirel::Components
