#include "engine/scene/clipping_node.hpp"

#include "engine/render/renderer.hpp"

namespace engine {

RefPtr<ClippingNode> ClippingNode::create() {
    RefPtr<ClippingNode> c(new ClippingNode());
    return c->init() ? c : nullptr;
}

RefPtr<ClippingNode> ClippingNode::create(const RefPtr<Node>& stencil) {
    auto c = create();
    if (c) c->setStencil(stencil);
    return c;
}

void ClippingNode::setStencil(const RefPtr<Node>& stencil) {
    if (stencil == _stencil) return;
    if (_stencil && isRunning()) {
        _stencil->onExitTransitionDidStart();
        _stencil->onExit();
    }
    _stencil = stencil;
    if (_stencil && isRunning()) {
        _stencil->onEnter();
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::visit(Renderer& renderer, const VisitState& parent) {
    if (!isVisible()) return;
    const AffineTransform world = parent.transform.concat(getNodeToParentTransform());
    if (_scissor) {
        const Size& s = getContentSize();
        renderer.pushScissor(world.apply(Rect(0, 0, s.width, s.height)));
    }
    if (_stencil) {
        // The stencil sits in this node's space, as a child would.
        VisitState inside = parent;
        inside.transform = world;
        inside.dirty = true;
        inside.opacity = parent.opacity * (getOpacity() / 255.0f);
        renderer.beginStencil();
        _stencil->visit(renderer, inside);
        renderer.endStencil(_alphaThreshold, _inverted);
    }
    Node::visit(renderer, parent);
    if (_stencil) renderer.popStencil();
    if (_scissor) renderer.popScissor();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (_stencil) _stencil->cleanup();
    Node::cleanup();
}

}  // namespace engine
