#pragma once

#include "engine/scene/node.hpp"

namespace engine {

// The root of a screen. Its origin sits at its position (the anchor does not place it).
class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override;

protected:
    Scene();
};

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    bool init() override;

protected:
    Layer();
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const VisitState& state) override;

protected:
    LayerColor() = default;
};

}  // namespace engine
