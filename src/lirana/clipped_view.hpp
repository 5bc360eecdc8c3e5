#pragma once

#include "engine/core/event_listener.hpp"
#include "engine/scene/clipping_node.hpp"
#include "engine/scene/node.hpp"
#include "lirana/scroll_view_protocol.hpp"
#include "lirana/touch_phase.hpp"
#include "lirana/touch_protocol.hpp"
#include "lirana/ui_element_protocol.hpp"

namespace engine {
class Touch;
}

namespace Lirana {

// What the scroll and paged views share: a one-by-one listener that swallows the touches the view
// claims (off at creation, dropped when the view leaves the scene), and clipping of the moving node to
// the view, by a scissor rectangle or by a stencil picture.
class ClippedView : public engine::Node, public TouchProtocol, public ScrollViewProtocol, public UIElementProtocol {
public:
    static constexpr float SCROLL_THRESHOLD = 5;

    ~ClippedView() override;

    bool isTouchEnabled() const override { return _touchEnabled; }
    void setTouchEnabled(bool enabled) override;
    float getScrollThreshold() const override { return SCROLL_THRESHOLD; }
    // The touch, in the parent's space, inside the view's box.
    bool isInsideView(engine::Touch* touch) const override;

    // A stencil moves the clipped node into a clipping node that draws only where the stencil is
    // opaque; none moves it back and clips by the scissor rectangle again.
    virtual void setUsingStencil(const engine::RefPtr<engine::Node>& stencil);
    virtual bool isUsingStencil() const { return _clipping != nullptr; }
    virtual engine::ClippingNode* getClippingNode() const { return _clipping.get(); }

    engine::EventListener* getListener() const { return _listener.get(); }
    // A drag a button inside hands over, phase by phase.
    void takeTouch(engine::Touch* touch, TouchPhase phase) override;

    void visit(engine::Renderer& renderer, const engine::VisitState& parent) override;
    void onExit() override;
    void cleanup() override;

protected:
    ClippedView() = default;

    // The node that moves and is clipped.
    virtual engine::Node* clippedNode() const = 0;
    // Where the clipped node lives: the clipping node while a stencil is used, else the view.
    engine::Node* clippedParent() { return _clipping ? static_cast<engine::Node*>(_clipping.get()) : this; }
    // Hidden views (or views under a hidden ancestor) take nothing.
    bool isShownInTree() const;

    virtual bool onTouchBegan(engine::Touch* touch) = 0;
    virtual void onTouchMoved(engine::Touch* touch) = 0;
    virtual void onTouchEnded(engine::Touch* touch) = 0;

private:
    void makeListener();

    bool _touchEnabled = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _listener;
    engine::RefPtr<engine::ClippingNode> _clipping;
};

}  // namespace Lirana
