#pragma once

#include <functional>
#include <string>

#include "lirana/button.hpp"

namespace Lirana {

// A button that switches between an on and an off frame when a touch is lifted inside it, then tells
// its callback the new state. Its delegates, frame and press effect are its own: their setters do nothing.
class ToggleButton : public Button {
public:
    using ToggleCallback = std::function<void(ToggleButton*, bool isOn)>;

    // Both pictures are required; the button starts off.
    static engine::RefPtr<ToggleButton> createWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& on,
                                                              const engine::RefPtr<engine::SpriteFrame>& off,
                                                              ToggleCallback callback, bool multitouch = false);
    static engine::RefPtr<ToggleButton> createWithFile(const std::string& on, const std::string& off,
                                                       ToggleCallback callback, bool multitouch = false);
    static engine::RefPtr<ToggleButton> createWithSpriteFrameName(const std::string& on, const std::string& off,
                                                                  ToggleCallback callback, bool multitouch = false);

    virtual bool init(const engine::RefPtr<engine::SpriteFrame>& on, const engine::RefPtr<engine::SpriteFrame>& off,
                      ToggleCallback callback, bool multitouch);
    virtual bool isOn() const { return _on; }
    // Shows the state's frame; the callback is not called.
    virtual void setOn(bool on);
    virtual void toggle() { setOn(!_on); }

    void setSingleTouchDelegate(SingleTouchDelegate, bool = false) override {}
    void setMultiTouchDelegate(MultiTouchDelegate, bool = false) override {}
    void replaceSpriteFrame(const engine::RefPtr<engine::SpriteFrame>&) override {}

protected:
    ToggleButton() = default;
    void onTouchEffect(TouchPhase, bool) override {}

private:
    // A press ends inside the button: switch, then tell.
    void onPressed();

    ToggleCallback _callback;
    bool _on = false;
    engine::RefPtr<engine::SpriteFrame> _onFrame;
    engine::RefPtr<engine::SpriteFrame> _offFrame;
};

}  // namespace Lirana
