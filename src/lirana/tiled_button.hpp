#pragma once

#include <string>

#include "lirana/button.hpp"

namespace Lirana {

// A button with a normal and a pressed frame instead of the pop-out effect. A touch held only for a
// scroll view shows the pressed frame for a moment.
class TiledButton : public Button {
public:
    static constexpr int REVERT_TAG = 5469783;
    static constexpr float PASSIVE_PRESS_SECONDS = 0.25f;

    // The pressed picture is optional (null or an empty name: none); the normal one is not.
    static engine::RefPtr<TiledButton> createWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& normal,
                                                             const engine::RefPtr<engine::SpriteFrame>& pressed,
                                                             SingleTouchDelegate delegate);
    static engine::RefPtr<TiledButton> createWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& normal,
                                                             const engine::RefPtr<engine::SpriteFrame>& pressed,
                                                             MultiTouchDelegate delegate);
    static engine::RefPtr<TiledButton> createWithFile(const std::string& normal, const std::string& pressed,
                                                      SingleTouchDelegate delegate);
    static engine::RefPtr<TiledButton> createWithFile(const std::string& normal, const std::string& pressed,
                                                      MultiTouchDelegate delegate);
    static engine::RefPtr<TiledButton> createWithSpriteFrameName(const std::string& normal, const std::string& pressed,
                                                                 SingleTouchDelegate delegate);
    static engine::RefPtr<TiledButton> createWithSpriteFrameName(const std::string& normal, const std::string& pressed,
                                                                 MultiTouchDelegate delegate);

    virtual bool init(const engine::RefPtr<engine::SpriteFrame>& normal,
                      const engine::RefPtr<engine::SpriteFrame>& pressed, SingleTouchDelegate single,
                      MultiTouchDelegate multi, bool multitouch);

    // Also becomes the normal frame.
    void replaceSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& frame) override;
    engine::SpriteFrame* getNormalFrame() const { return _normal.get(); }
    engine::SpriteFrame* getPressedFrame() const { return _pressed.get(); }

protected:
    TiledButton() = default;
    void onTouchEffect(TouchPhase phase, bool passive) override;

private:
    template <typename Delegate>
    static engine::RefPtr<TiledButton> make(const engine::RefPtr<engine::SpriteFrame>& normal,
                                            const engine::RefPtr<engine::SpriteFrame>& pressed, Delegate delegate);
    void showNormal();

    engine::RefPtr<engine::SpriteFrame> _normal;
    engine::RefPtr<engine::SpriteFrame> _pressed;
};

}  // namespace Lirana
