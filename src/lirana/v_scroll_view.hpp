#pragma once

#include <cstdint>

#include "lirana/clipped_view.hpp"

namespace Lirana {

// A vertical list: the content node scrolls between bounds under a finger, keeps moving after a quick
// flick and slows down frame by frame. A scroll pad, when set, shows where the view is in the content.
// Content shorter than the view stays pinned to the top. Touch starts off; owners switch it on.
class VScrollView : public ClippedView {
public:
    static constexpr float FLING_DECAY = 0.95f;     // velocity kept per frame
    static constexpr float FLING_MIN_SPEED = 0.8f;  // points per second below which a fling stops
    static constexpr float SWING_MIN = 10;          // points a release must have travelled to fling
    static constexpr double FLICK_WINDOW = 0.1;     // seconds: a release later than this after a move is still
    static constexpr float PAD_FADE_SECONDS = 0.5f;

    // Content, when given, goes in at (0, 0) with anchor (0, 0); the view's size is `viewSize`.
    static engine::RefPtr<VScrollView> create(const engine::Size& viewSize,
                                              const engine::RefPtr<engine::Node>& content = nullptr);

    // Bounds from the content's height, then the top of the content at the top of the view.
    virtual void refresh();
    virtual void updateBounds();
    virtual engine::Node* getContentNode() const { return _content.get(); }
    virtual void setContentNode(const engine::RefPtr<engine::Node>& content);
    Orientation getOrientation() const override { return VERTICAL; }
    // A fling at `velocity` points per second; nothing while one runs.
    virtual void startMotion(float velocity);
    // Ends a fling (keeping the position) and hides the pad.
    virtual void stopMotion();

    // The pad goes at z 1 along the right (or left) edge, `offset` in; it moves over the whole height
    // until setScrollPadBounds narrows it. A pad not always visible shows only while the list moves.
    void setScrollPad(const engine::RefPtr<engine::Node>& pad, float offset, bool fromLeft, bool alwaysVisible);
    void setScrollPadBounds(float low, float high);
    engine::Node* getScrollPad() const { return _pad.get(); }

    float getLowestY() const { return _lowestY; }
    float getHighestY() const { return _highestY; }
    float getVelocity() const { return _velocity; }
    bool isMoving() const { return _moving; }

    void setContentSize(const engine::Size& size) override;
    void update(float dt) override;

protected:
    VScrollView() = default;
    bool init(const engine::Size& viewSize, const engine::RefPtr<engine::Node>& content);
    engine::Node* clippedNode() const override { return _content.get(); }
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;

private:
    void placePad();
    void showPad();
    void hidePad();
    void updatePad(float contentY);

    engine::RefPtr<engine::Node> _content;
    float _lowestY = 0, _highestY = 0;
    float _lastStep = 0, _lastX = 0, _lastY = 0, _startX = 0, _segmentStartY = 0;
    float _velocity = 0;
    bool _moving = false;
    uint64_t _lastMoveTime = 0;
    uint64_t _touchStartTime = 0;  // 0: no drag under way
    engine::RefPtr<engine::Node> _pad;
    float _padOffset = 0;
    bool _padFromLeft = false;
    bool _padAlwaysVisible = false;
    float _padLowY = 0, _padRange = 0;
};

}  // namespace Lirana
