#pragma once

#include <functional>
#include <vector>

#include "lirana/clipped_view.hpp"

namespace Lirana {

// A horizontal pager: pages sit one view width apart in a container that a finger drags; the release
// animates (quadratic ease-out) to the nearest fitting page and the callback hears the page it settles
// on. A touch during an animation pauses it; a tap resumes it. Touch starts off; owners switch it on.
class HPagedView : public ClippedView {
public:
    enum Direction { NONE = 0, LEFTWARD = 1, RIGHTWARD = 2 };
    using PageChangedCallback = std::function<void(HPagedView*, int oldPage, int newPage)>;

    static constexpr float TAP_SLOP = 10;            // points a finger may move and still tap
    static constexpr float PAGE_SWITCH_DRAG = 80;    // points a drag must travel to turn the page
    static constexpr float SECONDS_PER_PAGE = 0.5f;  // animation time for one view width

    static engine::RefPtr<HPagedView> create(const engine::Size& viewSize, PageChangedCallback callback);

    Orientation getOrientation() const override { return HORIZONTAL; }
    // Ends the animation where it was going, at once.
    virtual void quickSet();
    virtual int getCurrentPage() const { return _currentPage; }
    // At once, and reported.
    virtual void setCurrentPage(int page);
    // One page toward `page`, animated as a release would.
    virtual void setCurrentPageByScrolling(int page);
    virtual void addContentPage(const engine::RefPtr<engine::Node>& page);
    virtual int getPageCount() const { return int(_pages.size()); }
    // The container from `from` to `to` (moving `distance`) over `duration`; nothing while one runs.
    virtual void startMotion(float duration, float distance, float from, float to);
    virtual void resumeMotion();
    // Ends the animation: the target page becomes current, and is reported.
    virtual void stopMotion();
    // Pauses the animation where it is.
    virtual void haltMotion();

    engine::Node* getPageContainer() const { return _container.get(); }
    const std::vector<engine::RefPtr<engine::Node>>& getPages() const { return _pages; }
    int getTargetPage() const { return _targetPage; }
    Direction getDirection() const { return _direction; }
    bool isMoving() const { return _moving; }
    bool isHalted() const { return _halted; }
    float getRestingX() const { return _restingX; }

    void update(float dt) override;

protected:
    HPagedView() = default;
    bool init(const engine::Size& viewSize, PageChangedCallback callback);
    engine::Node* clippedNode() const override { return _container.get(); }
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;

private:
    float pageX(int page) const { return -getContentSize().width * float(page); }
    // Picks the page a drag of `diff` points leads to and animates there.
    void settle(float diff);
    void commitInterrupted();
    void animateTo(float to);
    void report(int oldPage, int newPage);

    engine::RefPtr<engine::Node> _container;
    std::vector<engine::RefPtr<engine::Node>> _pages;
    float _startX = 0, _targetX = 0, _restingX = 0;
    float _distance = 0, _duration = 0, _elapsed = 0;
    float _touchStartX = 0, _touchStartY = 0, _lastTouchX = 0;
    float _dragStartX;  // +infinity outside a drag
    Direction _direction = NONE;
    bool _moving = false, _halted = false;
    int _currentPage = -1;
    int _targetPage = -1;
    PageChangedCallback _callback;
};

}  // namespace Lirana
