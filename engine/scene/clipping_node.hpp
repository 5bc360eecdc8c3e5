#pragma once

#include "engine/scene/node.hpp"

namespace engine {

// Clips its children. With a stencil node, to where the stencil draws: its whole shape with an alpha
// threshold of 1 (the default), else only its pixels more opaque than the threshold; `inverted` keeps the
// outside instead. With scissor clipping on, also to its own content rectangle in world space, inside any
// enclosing scissor rectangle and restored after its children.
class ClippingNode : public Node {
public:
    static RefPtr<ClippingNode> create();
    static RefPtr<ClippingNode> create(const RefPtr<Node>& stencil);

    void setStencil(const RefPtr<Node>& stencil);
    Node* getStencil() const { return _stencil.get(); }
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }
    void setScissorEnabled(bool enabled) { _scissor = enabled; }
    bool isScissorEnabled() const { return _scissor; }

    void visit(Renderer& renderer, const VisitState& parent) override;
    // The stencil runs its actions while the clipping node is in a running scene.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

protected:
    ClippingNode() = default;

private:
    RefPtr<Node> _stencil;
    float _alphaThreshold = 1;
    bool _inverted = false;
    bool _scissor = false;
};

}  // namespace engine
