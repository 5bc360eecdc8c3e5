/*
 * Gives scrolling views their touch listener and their clipping. setTouchEnabled builds the
 * listener on first use and adds it to or removes it from the dispatcher; the touch hooks of the
 * derived view are reached through that listener or through takeTouch. Drawing is clipped in visit
 * by a scissor rectangle, or by a clipping node once setUsingStencil has put one between the view
 * and its moving node. Leaving the scene turns touch off, so it has to be enabled again after the
 * view returns.
 */
#include "lirana/clipped_view.hpp"

#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/touch.hpp"
#include "engine/render/renderer.hpp"
#include "lirana/button.hpp"

namespace Lirana {

namespace {

// Stencil pixels below this alpha do not show the content.
constexpr float STENCIL_ALPHA_THRESHOLD = 0.9f;

}  // namespace

// The null tests allow for a view that is destroyed when there is no director or dispatcher left
// to unregister from.
ClippedView::~ClippedView() {
    if (_listener && _listener->isRegistered())
        if (engine::Director* director = engine::Director::peekInstance())
            if (engine::EventDispatcher* events = director->getEventDispatcher())
                events->removeEventListener(_listener.get());
}

void ClippedView::makeListener() {
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Weak, and held for the call: the view may be dropped by whatever a touch sets off.
    engine::WeakRef<ClippedView> weak(this);
    listener->onTouchBegan = [weak](engine::Touch* touch, engine::Event*) {
        engine::RefPtr<ClippedView> self(weak.get());
        // Visibility is tested on the listener's path only; takeTouch calls onTouchBegan directly,
        // for a press that a button has already taken.
        return self && self->isShownInTree() && self->onTouchBegan(touch);
    };
    listener->onTouchMoved = [weak](engine::Touch* touch, engine::Event*) {
        if (engine::RefPtr<ClippedView> self{weak.get()}) self->onTouchMoved(touch);
    };
    auto ended = [weak](engine::Touch* touch, engine::Event*) {
        if (engine::RefPtr<ClippedView> self{weak.get()}) self->onTouchEnded(touch);
    };
    listener->onTouchEnded = ended;
    listener->onTouchCancelled = ended;
    _listener = listener;
}

void ClippedView::setTouchEnabled(bool enabled) {
    // The test for a listener matters on the first call: setTouchEnabled(false) on a new view
    // matches the flag but still goes on to build the listener.
    if (enabled == _touchEnabled && _listener) return;
    _touchEnabled = enabled;
    if (!_listener) makeListener();
    engine::Director* director = engine::Director::peekInstance();
    engine::EventDispatcher* events = director ? director->getEventDispatcher() : nullptr;
    if (!events) return;
    if (enabled) {
        events->addEventListenerWithSceneGraphPriority(_listener, this);
    } else if (_listener->isRegistered()) {
        events->removeEventListener(_listener.get());
    }
}

bool ClippedView::isInsideView(engine::Touch* touch) const { return Button::isInsideBounds(this, touch); }

bool ClippedView::isShownInTree() const {
    for (const engine::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void ClippedView::setUsingStencil(const engine::RefPtr<engine::Node>& stencil) {
    // Holding a reference keeps the moving node alive between its removal from one parent and its
    // adding to the other.
    engine::RefPtr<engine::Node> moving(clippedNode());
    if (!stencil) {
        if (!_clipping) return;
        if (moving) {
            moving->removeFromParentAndCleanup(false);
            addChild(moving, moving->getLocalZOrder());
        }
        // The moving node has been taken out by now, so it does not leave the scene together with
        // the clipping node.
        _clipping->removeFromParent();
        _clipping = nullptr;
        return;
    }
    // A later stencil reuses the clipping node and only swaps the picture, so the moving node
    // changes parent once.
    if (!_clipping) {
        _clipping = engine::ClippingNode::create();
        _clipping->setAlphaThreshold(STENCIL_ALPHA_THRESHOLD);
        _clipping->setAnchorPoint(engine::Vec2(0, 0));
        _clipping->setPosition(0, 0);
        _clipping->setContentSize(getContentSize());
        addChild(_clipping, 0);
        if (moving) {
            moving->removeFromParentAndCleanup(false);
            _clipping->addChild(moving, moving->getLocalZOrder());
        }
    }
    // The stencil gets the same zero anchor and position as the clipping node, which lines its
    // lower left corner up with the view's.
    stencil->setAnchorPoint(engine::Vec2(0, 0));
    stencil->setPosition(0, 0);
    _clipping->setStencil(stencil);
}

void ClippedView::visit(engine::Renderer& renderer, const engine::VisitState& parent) {
    if (!isVisible()) return;
    // With a stencil the clipping node does the cutting, so no scissor is pushed.
    if (_clipping) return Node::visit(renderer, parent);
    // The view's own rectangle in world space; scales of the view and its ancestors are in the transform.
    const engine::AffineTransform world = parent.transform.concat(getNodeToParentTransform());
    const engine::Size& size = getContentSize();
    // Push and pop must stay paired around the subtree, or nodes drawn after this view would be
    // clipped to it as well.
    renderer.pushScissor(world.apply(engine::Rect(0, 0, size.width, size.height)));
    Node::visit(renderer, parent);
    renderer.popScissor();
}

void ClippedView::onExit() {
    Node::onExit();
    setTouchEnabled(false);
}

void ClippedView::cleanup() {
    Node::cleanup();
    // After onExit this finds touch already off and returns at once; it has work to do only if
    // touch was still on.
    setTouchEnabled(false);
}

void ClippedView::takeTouch(engine::Touch* touch, TouchPhase phase) {
    // An end and a cancel are treated alike, as in makeListener. ABANDONED is a message to a
    // button's delegate and asks nothing of a view.
    switch (phase) {
        case TouchPhase::BEGAN: onTouchBegan(touch); break;
        case TouchPhase::MOVED: onTouchMoved(touch); break;
        case TouchPhase::ENDED:
        case TouchPhase::CANCELLED: onTouchEnded(touch); break;
        case TouchPhase::ABANDONED: break;
    }
}

}  // namespace Lirana
