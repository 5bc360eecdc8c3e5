/*
 * Builds a pressable paper with centred content and an ink ripple, and reports its touches to one
 * callback. Every create overload ends in the init that takes CreateParams, some through an init
 * that packs its arguments into one. That init puts the content into the clip and a Lirana button
 * on top, whose delegate leads to onTouch. onTouch drives the ripple and passes phases on through
 * report, while _slidOff, cleared when a touch begins, remembers that the touch has left the
 * bounds.
 */
#include "mirel/components/ink_button.hpp"

#include <algorithm>

#include "engine/scene/label.hpp"

namespace Mirel::Components {

using engine::RefPtr;
using engine::Size;
using Lirana::TouchPhase;

RefPtr<InkButton> InkButton::create(const Size& size, bool rounded, const engine::Color3B& paperColor,
                                    const RefPtr<engine::Node>& content, Callback callback) {
    RefPtr<InkButton> b(new InkButton());
    return b->init(size, rounded, paperColor, content, std::move(callback)) ? b : nullptr;
}

RefPtr<InkButton> InkButton::create(const Size& size, bool rounded, const std::string& text, const std::string& font,
                                    float fontSize, const engine::Color3B& textColor, const engine::Color3B& paperColor,
                                    Callback callback) {
    RefPtr<InkButton> b(new InkButton());
    return b->init(size, rounded, text, font, fontSize, textColor, paperColor, std::move(callback)) ? b : nullptr;
}

RefPtr<InkButton> InkButton::create(bool rounded, float paddingX, float paddingY, const std::string& text,
                                    const std::string& font, float fontSize, const engine::Color3B& textColor,
                                    const engine::Color3B& paperColor, Callback callback) {
    RefPtr<InkButton> b(new InkButton());
    return b->init(rounded, paddingX, paddingY, text, font, fontSize, textColor, paperColor, std::move(callback))
               ? b
               : nullptr;
}

RefPtr<InkButton> InkButton::create(const CreateParams& params, Callback callback) {
    RefPtr<InkButton> b(new InkButton());
    return b->init(params, std::move(callback)) ? b : nullptr;
}

// paddingX picks the mode. At zero or below, the fixed size is used as given, and paddingY and
// both minimums are ignored; above zero, the button is sized around its content.
Size InkButton::sizeFor(const CreateParams& params, const Size& content) {
    if (params.paddingX <= 0) return params.size;
    // A negative vertical padding would shrink the button below its content.
    const float py = std::max(0.0f, params.paddingY);
    // Content of 80 x 20 with paddingX 16, paddingY 8, minWidth 120 and minHeight 0 measures 112 x
    // 36, and the minimum then widens it to 120 x 36.
    return Size(std::max(content.width + 2 * params.paddingX, params.minWidth),
                std::max(content.height + 2 * py, params.minHeight));
}

bool InkButton::init(const Size& size, bool rounded, const engine::Color3B& paperColor,
                     const RefPtr<engine::Node>& content, Callback callback) {
    CreateParams p;
    p.size = size;
    p.rounded = rounded;
    p.paperColor = paperColor;
    p.contentNode = content;
    // The given node keeps its own colours.
    p.textColor = content ? content->getColor() : engine::Color3B::WHITE;
    return init(p, std::move(callback));
}

bool InkButton::init(const Size& size, bool rounded, const std::string& text, const std::string& font, float fontSize,
                     const engine::Color3B& textColor, const engine::Color3B& paperColor, Callback callback) {
    CreateParams p;
    p.size = size;
    p.rounded = rounded;
    p.text = text;
    p.font = font;
    p.fontSize = fontSize;
    p.textColor = textColor;
    p.paperColor = paperColor;
    return init(p, std::move(callback));
}

bool InkButton::init(bool rounded, float paddingX, float paddingY, const std::string& text, const std::string& font,
                     float fontSize, const engine::Color3B& textColor, const engine::Color3B& paperColor,
                     Callback callback) {
    // No size is set here, so a paddingX of zero or less leaves the button at the default size of
    // CreateParams.
    CreateParams p;
    p.paddingX = paddingX;
    p.paddingY = paddingY;
    p.rounded = rounded;
    p.text = text;
    p.font = font;
    p.fontSize = fontSize;
    p.textColor = textColor;
    p.paperColor = paperColor;
    return init(p, std::move(callback));
}

bool InkButton::init(const CreateParams& params, Callback callback) {
    // The content comes before the paper because its measured size may decide how large the paper
    // is. A given node wins over the text, which is then not used.
    _content = params.contentNode
                   ? params.contentNode
                   : RefPtr<engine::Node>(engine::Label::createWithTTF(params.text, params.font, params.fontSize));
    if (!_content) return false;
    const Size size = sizeFor(params, _content->getContentSize());
    if (!InkPaper::init(size, params.rounded, params.paperColor)) return false;
    _callback = std::move(callback);
    _content->setColor(params.textColor);
    _content->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _content->setIgnoreAnchorPointForPosition(false);
    _clip->addChild(_content, 0);
    // The button becomes a child of this node and holds the delegate, so a strong capture would
    // close a cycle and neither would be freed.
    engine::WeakRef<InkButton> weak(this);
    _touchButton = Lirana::Button::create([weak](Lirana::Button* button, engine::Touch* touch, TouchPhase phase) {
        RefPtr<InkButton> self(weak.get());
        return self && self->onTouch(button, touch, phase);
    });
    if (!_touchButton) return false;
    _touchButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(_touchButton, 100);
    // The paper was already given this size, but the content and the touch button existed only in
    // part or not at all then. This call centres the one and fits the other.
    setContentSize(size);
    setRippleClipped(params.rippleClipped);
    _rippleFromCenter = params.rippleFromCenter;
    _background->setVisible(params.backgroundVisible);
    getRippleCircle()->setColor(params.textColor);
    getRippleHighlight()->setColor(params.textColor);
    return true;
}

void InkButton::setTouchEnabled(bool enabled) {
    // Before init has made the touch button this does nothing, and the setting is not remembered.
    if (_touchButton) _touchButton->setTouchEnabled(enabled);
}

void InkButton::setContentSize(const Size& size) {
    InkPaper::setContentSize(size);
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    if (_content) _content->setPosition(centre);
    // init makes the touch button only after the paper, so a size set earlier finds none.
    if (_touchButton) {
        _touchButton->setContentSize(size);
        _touchButton->setPosition(centre);
    }
}

void InkButton::report(engine::Touch* touch, TouchPhase phase) {
    Callback callback = _callback;  // it may replace itself or drop the button
    if (callback) callback(this, touch->getLocation(), phase);
}

bool InkButton::onTouch(Lirana::Button* button, engine::Touch* touch, TouchPhase phase) {
    // The callback may drop the last outside reference to this button; this one keeps it alive
    // until the phase is dealt with.
    RefPtr<InkButton> hold(this);
    switch (phase) {
        case TouchPhase::BEGAN: {
            _slidOff = false;
            const Size& s = getContentSize();
            // The touch location is converted because the ripple starts at a point in this node's
            // own space, as the centre used in the other case shows.
            showTouchRipple(_rippleFromCenter ? engine::Vec2(s.width / 2, s.height / 2)
                                              : convertToNodeSpace(touch->getLocation()));
            report(touch, TouchPhase::BEGAN);
            return true;
        }
        case TouchPhase::MOVED:
            // Leaving the bounds is final for the moves and the lift of this touch. Pressing,
            // sliding out, sliding back in and lifting reports BEGAN, any MOVED made inside, then
            // one ABANDONED, and no ENDED.
            if (_slidOff) return true;
            if (!button->isInsideBounds(touch)) {
                _slidOff = true;
                hideTouchRipple(false);
                report(touch, TouchPhase::ABANDONED);
            } else {
                report(touch, TouchPhase::MOVED);
            }
            return true;
        case TouchPhase::ABANDONED:
            hideTouchRipple(false);
            report(touch, TouchPhase::ABANDONED);
            return true;
        case TouchPhase::ENDED:
        case TouchPhase::CANCELLED:
            // The slide out has already hidden the ripple and reported ABANDONED, so the lift adds
            // nothing.
            if (_slidOff) return true;
            if (!button->isInsideBounds(touch)) {
                // Lifted outside without a move in between: not a press, but the ink must not stay.
                hideTouchRipple(false);
                return true;
            }
            // Only a press that counts passes true here; the ways out that are not a press pass
            // false.
            hideTouchRipple(true);
            // A cancelled press inside the button still counts as one.
            report(touch, TouchPhase::ENDED);
            return true;
    }
    // Reached only by a phase without a case above, which is left unhandled.
    return false;
}

}  // namespace Mirel::Components
