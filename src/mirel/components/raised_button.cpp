/*
 * Builds ink buttons with a shadow beneath them and moves that shadow as touches arrive. Each
 * create function runs the matching InkButton init first and raise second, and gives back null if
 * either fails. The depth kept by raise is the resting level that onTouch lifts from and settles
 * back to.
 */
#include "mirel/components/raised_button.hpp"

namespace Mirel::Components {

using engine::RefPtr;
using engine::Size;
using Lirana::TouchPhase;

RefPtr<RaisedButton> RaisedButton::create(const Size& size, bool rounded, int depth, const engine::Color3B& paperColor,
                                          const RefPtr<engine::Node>& content, Callback callback) {
    RefPtr<RaisedButton> b(new RaisedButton());
    return b->init(size, rounded, paperColor, content, std::move(callback)) && b->raise(depth) ? b : nullptr;
}

RefPtr<RaisedButton> RaisedButton::create(const Size& size, bool rounded, int depth, const std::string& text,
                                          const std::string& font, float fontSize, const engine::Color3B& textColor,
                                          const engine::Color3B& paperColor, Callback callback) {
    RefPtr<RaisedButton> b(new RaisedButton());
    return b->init(size, rounded, text, font, fontSize, textColor, paperColor, std::move(callback)) && b->raise(depth)
               ? b
               : nullptr;
}

RefPtr<RaisedButton> RaisedButton::create(bool rounded, int depth, float paddingX, float paddingY,
                                          const std::string& text, const std::string& font, float fontSize,
                                          const engine::Color3B& textColor, const engine::Color3B& paperColor,
                                          Callback callback) {
    RefPtr<RaisedButton> b(new RaisedButton());
    return b->init(rounded, paddingX, paddingY, text, font, fontSize, textColor, paperColor, std::move(callback)) &&
                   b->raise(depth)
               ? b
               : nullptr;
}

RefPtr<RaisedButton> RaisedButton::create(const CreateParams& params, Callback callback) {
    RefPtr<RaisedButton> b(new RaisedButton());
    return b->init(params, std::move(callback)) && b->raise(params.depth) ? b : nullptr;
}

// Turns the shadow on and reports failure if it did not appear, which makes the create functions
// return null. The depth is read back from the shadow, so later lifts start from the level in use,
// not from an out-of-range request.
bool RaisedButton::raise(int depth) {
    enableShadow(depth);
    if (!isShadowEnabled()) return false;
    _depth = getShadowDepth();  // clamped
    return true;
}

bool RaisedButton::onTouch(Lirana::Button* button, engine::Touch* touch, TouchPhase phase) {
    // Keeps the button alive to the end of the method, as members are still used after the base
    // handler returns.
    RefPtr<RaisedButton> hold(this);
    // Read before the base handler, which may change it; comparing old and new shows the one move
    // that left the button.
    const bool wasSlidOff = isSlidOff();
    const bool claimed = InkButton::onTouch(button, touch, phase);
    // A button resting at 2 rises to 3. Sliding off settles it once; further moves, even back onto
    // the button, change nothing.
    if (phase == TouchPhase::BEGAN)
        changeShadowDepth(_depth + 1, LIFT_SECONDS);
    else if (phase != TouchPhase::MOVED || (!wasSlidOff && isSlidOff()))
        changeShadowDepth(_depth, SETTLE_SECONDS);
    return claimed;
}

}  // namespace Mirel::Components
