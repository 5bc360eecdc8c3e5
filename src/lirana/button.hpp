#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/event_listener.hpp"
#include "engine/scene/sprite.hpp"
#include "lirana/scroll_view_protocol.hpp"
#include "lirana/touch_phase.hpp"
#include "lirana/touch_protocol.hpp"
#include "lirana/ui_element_protocol.hpp"

namespace engine {
class Touch;
}

namespace Lirana {

// A sprite that turns raw touches into calls of a delegate. Single-touch buttons claim and swallow the
// touches their delegate accepts; multi-touch buttons hear every touch nobody swallowed. Inside a scroll
// view, a press that turns into a drag along the view's axis is handed to the view. A button without a
// frame draws nothing but is touchable over its content size.
//
// Touch starts disabled and is disabled again when the button leaves the running scene. Delegates are
// copied before they are called: one may replace itself or remove the button.
class Button : public engine::Sprite, public TouchProtocol, public UIElementProtocol, public ScrollViewAwareProtocol {
public:
    using SingleTouchDelegate = std::function<bool(Button*, engine::Touch*, TouchPhase)>;
    using MultiTouchDelegate = std::function<void(Button*, const std::vector<engine::Touch*>&, TouchPhase)>;

    static constexpr int POPOUT_PRESS_TAG = 123;
    static constexpr int POPOUT_RELEASE_TAG = 321;
    static constexpr float POPOUT_STEP_SECONDS = 0.1f;

    // A single-touch delegate makes a single-touch button, a multi-touch one a multi-touch button.
    static engine::RefPtr<Button> create(SingleTouchDelegate delegate, bool popout = false);
    static engine::RefPtr<Button> create(MultiTouchDelegate delegate, bool popout = false);
    static engine::RefPtr<Button> createWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& frame,
                                                        SingleTouchDelegate delegate, bool popout = false);
    static engine::RefPtr<Button> createWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& frame,
                                                        MultiTouchDelegate delegate, bool popout = false);
    // The whole picture of the file is the frame.
    static engine::RefPtr<Button> createWithFile(const std::string& file, SingleTouchDelegate delegate,
                                                 bool popout = false);
    static engine::RefPtr<Button> createWithFile(const std::string& file, MultiTouchDelegate delegate,
                                                 bool popout = false);
    static engine::RefPtr<Button> createWithSpriteFrameName(const std::string& name, SingleTouchDelegate delegate,
                                                            bool popout = false);
    static engine::RefPtr<Button> createWithSpriteFrameName(const std::string& name, MultiTouchDelegate delegate,
                                                            bool popout = false);

    // Claims every touch and calls `callback` when one is lifted inside the button. A cancelled touch
    // was not a press.
    static SingleTouchDelegate createSimpleDelegate(std::function<void()> callback);

    ~Button() override;

    virtual bool init(const engine::RefPtr<engine::SpriteFrame>& frame, SingleTouchDelegate single,
                      MultiTouchDelegate multi, bool multitouch, bool popout);
    virtual const SingleTouchDelegate& getSingleTouchDelegate() const { return _singleDelegate; }
    // On a multi-touch button nothing changes unless `force`, which also makes it single-touch.
    virtual void setSingleTouchDelegate(SingleTouchDelegate delegate, bool force = false);
    virtual const MultiTouchDelegate& getMultiTouchDelegate() const { return _multiDelegate; }
    virtual void setMultiTouchDelegate(MultiTouchDelegate delegate, bool force = false);
    virtual bool isMultitouch() const { return _multitouch; }
    virtual bool isAcceptingAllTouches() const { return _acceptingAllTouches; }
    // Multi-touch only: false follows just the touch that began inside the button.
    virtual void setAcceptingAllTouches(bool accepting) { _acceptingAllTouches = accepting; }
    bool isTouchEnabled() const override { return _touchEnabled; }
    void setTouchEnabled(bool enabled) override;
    // Shows `frame` (when not null) and rebuilds the pop-out overlay from it.
    virtual void replaceSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& frame);
    virtual bool isPopout() const { return _popout; }
    virtual void setPopout(bool popout);
    // Builds the listener of the new kind; the button is left disabled.
    virtual void setMultitouch(bool multitouch);

    // The touch (or world point) against the bounding box, in the parent's space; false without a parent.
    bool isInsideBounds(engine::Touch* touch) const;
    bool isInsideBounds(float x, float y) const;
    static bool isInsideBounds(const engine::Node* node, engine::Touch* touch);
    static bool isInsideBounds(const engine::Node* node, float x, float y);

    engine::Sprite* getPopoutOverlay() const { return _popoutOverlay.get(); }
    float getPopoutScale() const { return _popoutScale; }
    engine::EventListener* getListener() const { return _listener.get(); }

    void onExit() override;
    void cleanup() override;

protected:
    Button() = default;
    virtual void initSingleTouchListener();
    virtual void initMultiTouchListener();
    // The press effect; the pop-out scale here, other kinds replace it.
    virtual void onTouchEffect(TouchPhase phase, bool passive);

    // For kinds that install delegates of their own, past their own ignoring setters.
    void storeDelegates(SingleTouchDelegate single, MultiTouchDelegate multi);

private:
    template <typename Delegate>
    static engine::RefPtr<Button> make(const engine::RefPtr<engine::SpriteFrame>& frame, Delegate delegate,
                                       bool popout);
    // Shown by itself and every ancestor.
    bool isShownInTree() const;
    float axisCoordinate(engine::Touch* touch) const;
    bool callSingle(engine::Touch* touch, TouchPhase phase);
    void callMulti(const std::vector<engine::Touch*>& touches, TouchPhase phase);
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch, TouchPhase phase);
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, TouchPhase phase);
    // Whether a multi-touch event is for this button: always while shown.
    bool hears(const std::vector<engine::Touch*>& touches) const;
    void dropListener();
    void removePopoutOverlay();

    bool _touchEnabled = false;
    bool _multitouch = false;
    bool _acceptingAllTouches = true;
    int _trackedTouchId = 0;
    bool _tracking = false;         // a followed touch is down: a stale id must not match a later finger
    std::vector<int> _downTouches;  // multi-touch: fingers that began while the button was shown
    SingleTouchDelegate _singleDelegate;
    MultiTouchDelegate _multiDelegate;
    engine::RefPtr<engine::EventListener> _listener;
    bool _popout = false;
    engine::RefPtr<engine::Sprite> _popoutOverlay;
    float _popoutScale = 1.0f;
    float _startCoordinate = 0;
    bool _passive = false;
    bool _handedOver = false;
};

}  // namespace Lirana
