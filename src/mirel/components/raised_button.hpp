/*
 * Pairs a resting shadow depth with a touch handler that animates round it. The create functions
 * hand the depth to raise once the ink button is set up, and onTouch later reads the stored value
 * without changing it.
 */
#pragma once

#include "mirel/components/ink_button.hpp"

namespace Mirel::Components {

// An ink button floating on a shadow of its depth, lifted one step while pressed.
class RaisedButton : public InkButton {
public:
    static constexpr float LIFT_SECONDS = 0.1f;
    static constexpr float SETTLE_SECONDS = 0.5f;

    // Adds the depth to the ink button's own parameters. The base part goes to InkButton::init,
    // while create passes the depth to raise separately.
    struct CreateParams : InkButton::CreateParams {
        int depth = 1;
    };

    static engine::RefPtr<RaisedButton> create(const engine::Size& size, bool rounded, int depth,
                                               const engine::Color3B& paperColor,
                                               const engine::RefPtr<engine::Node>& content, Callback callback);
    static engine::RefPtr<RaisedButton> create(const engine::Size& size, bool rounded, int depth,
                                               const std::string& text, const std::string& font, float fontSize,
                                               const engine::Color3B& textColor, const engine::Color3B& paperColor,
                                               Callback callback);
    static engine::RefPtr<RaisedButton> create(bool rounded, int depth, float paddingX, float paddingY,
                                               const std::string& text, const std::string& font, float fontSize,
                                               const engine::Color3B& textColor, const engine::Color3B& paperColor,
                                               Callback callback);
    static engine::RefPtr<RaisedButton> create(const CreateParams& params, Callback callback);

    // The resting depth, which stays the same while a press has the shadow one step higher.
    int getDepth() const { return _depth; }

protected:
    RaisedButton() = default;
    bool onTouch(Lirana::Button* button, engine::Touch* touch, Lirana::TouchPhase phase) override;

private:
    // Needs a successful init first; false means there is no shadow and the button must not be
    // handed out.
    bool raise(int depth);

    int _depth = 1;
};

}  // namespace Mirel::Components
