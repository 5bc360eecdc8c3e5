#pragma once

#include <functional>
#include <string>

#include "engine/core/touch.hpp"
#include "lirana/button.hpp"
#include "lirana/touch_phase.hpp"
#include "lirana/touch_protocol.hpp"
#include "mirel/components/ink_paper.hpp"

namespace Mirel::Components {

// A flat button of ink paper round a label or any node. Its callback hears BEGAN, MOVED, ENDED and
// ABANDONED (slid off or taken by a scroll view) with the touch's world location; a press that slid off
// reports nothing more. Touch starts disabled, as the toolkit's buttons do.
class InkButton : public InkPaper, public Lirana::TouchProtocol {
public:
    using Callback = std::function<void(InkButton*, const engine::Vec2&, Lirana::TouchPhase)>;

    struct CreateParams {
        engine::Size size;    // when paddingX <= 0
        float paddingX = -1;  // when > 0 the size is the content's plus twice the paddings
        float paddingY = -1;
        float minWidth = 0;  // lower bounds of the padded size
        float minHeight = 0;
        bool rounded = false;
        engine::RefPtr<engine::Node> contentNode;  // instead of a label
        std::string text;
        std::string font;
        float fontSize = 0;
        engine::Color3B textColor = engine::Color3B::BLACK;  // also the ink's colour
        engine::Color3B paperColor = engine::Color3B::BLACK;
        bool backgroundVisible = true;
        bool rippleClipped = true;
        bool rippleFromCenter = false;
    };

    static engine::RefPtr<InkButton> create(const engine::Size& size, bool rounded, const engine::Color3B& paperColor,
                                            const engine::RefPtr<engine::Node>& content, Callback callback);
    static engine::RefPtr<InkButton> create(const engine::Size& size, bool rounded, const std::string& text,
                                            const std::string& font, float fontSize, const engine::Color3B& textColor,
                                            const engine::Color3B& paperColor, Callback callback);
    static engine::RefPtr<InkButton> create(bool rounded, float paddingX, float paddingY, const std::string& text,
                                            const std::string& font, float fontSize, const engine::Color3B& textColor,
                                            const engine::Color3B& paperColor, Callback callback);
    static engine::RefPtr<InkButton> create(const CreateParams& params, Callback callback);

    // The size a button of these parameters takes round its content.
    static engine::Size sizeFor(const CreateParams& params, const engine::Size& content);

    virtual bool isRippleFromCenter() const { return _rippleFromCenter; }
    virtual void setRippleFromCenter(bool fromCenter) { _rippleFromCenter = fromCenter; }
    bool isTouchEnabled() const override { return _touchButton && _touchButton->isTouchEnabled(); }
    void setTouchEnabled(bool enabled) override;
    virtual bool init(const engine::Size& size, bool rounded, const engine::Color3B& paperColor,
                      const engine::RefPtr<engine::Node>& content, Callback callback);
    virtual bool init(const engine::Size& size, bool rounded, const std::string& text, const std::string& font,
                      float fontSize, const engine::Color3B& textColor, const engine::Color3B& paperColor,
                      Callback callback);
    virtual bool init(bool rounded, float paddingX, float paddingY, const std::string& text, const std::string& font,
                      float fontSize, const engine::Color3B& textColor, const engine::Color3B& paperColor,
                      Callback callback);
    virtual bool init(const CreateParams& params, Callback callback);
    using InkPaper::init;

    void setContentSize(const engine::Size& size) override;

    engine::Node* getContentNode() const { return _content.get(); }
    Lirana::Button* getTouchButton() const { return _touchButton.get(); }
    bool isSlidOff() const { return _slidOff; }
    void setCallback(Callback callback) { _callback = std::move(callback); }

protected:
    InkButton() = default;
    // The touch button's delegate.
    virtual bool onTouch(Lirana::Button* button, engine::Touch* touch, Lirana::TouchPhase phase);

private:
    void report(engine::Touch* touch, Lirana::TouchPhase phase);

    engine::RefPtr<engine::Node> _content;
    engine::RefPtr<Lirana::Button> _touchButton;
    Callback _callback;
    bool _slidOff = false;
    bool _rippleFromCenter = false;
};

}  // namespace Mirel::Components
