/*
 * Keeps the clock of a scene change and draws the fade as one scene under a coloured quad.
 * advance() moves the clock, getProgress() turns it into a fraction, and visit() picks both the
 * scene and the quad's opacity from that fraction alone.
 */
#include "engine/core/transition.hpp"

#include <algorithm>

#include "engine/render/renderer.hpp"

namespace engine {

TransitionScene::TransitionScene(float duration, RefPtr<Scene> in)
    : _duration(duration > 0 ? duration : 0), _inScene(std::move(in)) {}

float TransitionScene::getProgress() const {
    // A zero duration counts as finished from the start; returning here also avoids dividing 0 by
    // 0.
    if (_duration <= 0) return 1;
    return static_cast<float>(std::min(1.0, _elapsed / _duration));
}

void TransitionScene::advance(float dt) {
    if (dt > 0) _elapsed += dt;
    // Summed frame times fall a hair short of the duration.
    if (_elapsed >= _duration - 1e-6) _elapsed = _duration;
}

RefPtr<TransitionFade> TransitionFade::create(float duration, RefPtr<Scene> in, const Color3B& color) {
    if (!in) return nullptr;
    RefPtr<TransitionFade> t(new TransitionFade(duration, std::move(in), color));
    return t->init() ? t : nullptr;
}

void TransitionFade::visit(Renderer& renderer, const VisitState& parent) {
    float t = getProgress();
    Scene* shown = t < 0.5f ? _outScene.get() : _inScene.get();
    if (shown) shown->visit(renderer, parent);
    // The colour covers the old scene fully at the midpoint, then uncovers the new one.
    float cover = t < 0.5f ? t * 2 : (1 - t) * 2;
    QuadCommand q;
    const Size& s = getContentSize();
    const AffineTransform& m = parent.transform;
    q.vertices[0] = m.apply(Vec2(0, 0));
    q.vertices[1] = m.apply(Vec2(s.width, 0));
    q.vertices[2] = m.apply(Vec2(s.width, s.height));
    q.vertices[3] = m.apply(Vec2(0, s.height));
    // At progress 0.25 the cover is 0.5, so alpha is 0.5 * 255 + 0.5 = 128; the added half rounds
    // where the cast would cut off.
    q.color = Color4B(_fadeColor, static_cast<uint8_t>(std::clamp(cover, 0.0f, 1.0f) * 255 + 0.5f));
    q.node = this;
    renderer.drawQuad(q);
}

}  // namespace engine
