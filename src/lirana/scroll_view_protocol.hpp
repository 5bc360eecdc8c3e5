#pragma once

#include "lirana/touch_phase.hpp"

namespace engine {
class Touch;
}

namespace Lirana {

// A view that scrolls along one axis and takes over touches that buttons inside it hand on.
class ScrollViewProtocol {
public:
    enum Orientation { HORIZONTAL = 0, VERTICAL = 1 };

    virtual ~ScrollViewProtocol() = default;
    // A touch handed over by an element; every handed touch begins with BEGAN.
    virtual void takeTouch(engine::Touch* touch, TouchPhase phase) = 0;
    virtual Orientation getOrientation() const = 0;
    // How far (in points) a finger must travel along the axis before a press becomes a drag.
    virtual float getScrollThreshold() const = 0;
    virtual bool isInsideView(engine::Touch* touch) const = 0;
};

// An element that may sit inside a scroll view. The view is not owned: it contains the element.
class ScrollViewAwareProtocol {
public:
    virtual ~ScrollViewAwareProtocol() = default;
    virtual ScrollViewProtocol* getScrollView() const { return _scrollView; }
    virtual void setScrollView(ScrollViewProtocol* view) { _scrollView = view; }
    virtual bool isIgnoringScrollView() const { return _ignoringScrollView; }
    virtual void setIgnoringScrollView(bool ignoring) { _ignoringScrollView = ignoring; }

private:
    ScrollViewProtocol* _scrollView = nullptr;
    bool _ignoringScrollView = false;
};

}  // namespace Lirana
