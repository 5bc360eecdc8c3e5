/*
 * Provides the containers at the top of a tree, scenes and layers, and a layer that fills its
 * rectangle with one colour. Each create builds the object and returns null if its init step
 * fails. LayerColor stores its colour in the ordinary node properties, so visit blends them before
 * draw emits the rectangle.
 */
#include "engine/scene/scene.hpp"

#include "engine/render/renderer.hpp"

namespace engine {

// The design area; the director resizes scenes to its visible size when it runs them.
static const Size DEFAULT_SCENE_SIZE(960, 640);

Scene::Scene() {
    // Position places the bottom-left corner, while scale and rotation turn about the centre:
    // 960x640 at scale 0.5 and position (0, 0) starts at (240, 160).
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

RefPtr<Scene> Scene::create() {
    RefPtr<Scene> s(new Scene());
    return s->init() ? s : nullptr;
}

bool Scene::init() {
    setContentSize(DEFAULT_SCENE_SIZE);
    return true;
}

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

RefPtr<Layer> Layer::create() {
    RefPtr<Layer> l(new Layer());
    return l->init() ? l : nullptr;
}

bool Layer::init() {
    setContentSize(DEFAULT_SCENE_SIZE);
    return true;
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color) {
    return create(color, DEFAULT_SCENE_SIZE.width, DEFAULT_SCENE_SIZE.height);
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float w, float h) {
    RefPtr<LayerColor> l(new LayerColor());
    return l->initWithColor(color, w, h) ? l : nullptr;
}

bool LayerColor::initWithColor(const Color4B& color, float w, float h) {
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(w, h));
    return true;
}

void LayerColor::draw(Renderer& renderer, const VisitState& state) {
    const Size& s = getContentSize();
    const AffineTransform& t = state.transform;
    Vec2 bl = t.apply(Vec2(0, 0)), br = t.apply(Vec2(s.width, 0)), tr = t.apply(Vec2(s.width, s.height)),
         tl = t.apply(Vec2(0, s.height));
    TrianglesCommand cmd;
    cmd.vertices = {bl, br, tr, bl, tr, tl};
    // The state already includes this node's colour and opacity. Adding 0.5 rounds to nearest: 0.5
    // gives 128.
    cmd.colors = {Color4B(state.color, static_cast<uint8_t>(state.opacity * 255.0f + 0.5f))};
    cmd.node = this;
    renderer.drawTriangles(cmd);
}

}  // namespace engine
