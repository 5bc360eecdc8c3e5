#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"

namespace engine {

class Node;
class Texture2D;

enum class BlendMode : uint8_t { ALPHA, ADDITIVE, NONE };

// A textured (or, without texture, solid) quad in world coordinates (design units).
struct QuadCommand {
    const Texture2D* texture = nullptr;
    Rect textureRect;      // in texture pixels, as stored (before rotation)
    bool rotated = false;  // stored rotated 90 degrees clockwise in the texture
    bool flipX = false, flipY = false;
    Vec2 vertices[4];  // bottom-left, bottom-right, top-right, top-left
    Color4B color = Color4B::WHITE;
    BlendMode blend = BlendMode::ALPHA;
    const Node* node = nullptr;  // who drew it, for tests and debugging
};

// Triangles in world coordinates, three vertices per triangle: solid-coloured, or textured when a
// texture and a texture coordinate per vertex are given (the colours then tint it).
struct TrianglesCommand {
    std::vector<Vec2> vertices;
    std::vector<Color4B> colors;  // one per vertex, or one for all
    const Texture2D* texture = nullptr;
    std::vector<Vec2> texCoords;  // per vertex, 0..1 across the texture, y down
    BlendMode blend = BlendMode::ALPHA;
    const Node* node = nullptr;
};

// Receives what the scene graph draws, in draw order.
class Renderer {
public:
    virtual ~Renderer() = default;

    // The director brackets every frame. World coordinates are design units; `designToPixels` maps them
    // to the target's pixels (y up, origin bottom-left of the target), as the visible-area policy says.
    virtual void beginFrame(const AffineTransform& /*designToPixels*/, const Color4B& /*clearColor*/) {}
    virtual void endFrame() {}

    virtual void drawQuad(const QuadCommand& quad) = 0;
    virtual void drawTriangles(const TrianglesCommand& triangles) = 0;

    // Clips what follows to a world rectangle intersected with the enclosing one, until the matching pop.
    virtual void pushScissor(const Rect& worldRect) = 0;
    virtual void popScissor() = 0;

    // Stencil clipping: what is drawn between begin and end forms the mask (pixels whose alpha exceeds
    // the threshold; with a threshold of 1 or more, the whole shape drawn); what follows, until pop, is
    // drawn only inside it (outside when inverted).
    virtual void beginStencil() {}
    virtual void endStencil(float /*alphaThreshold*/, bool /*inverted*/) {}
    virtual void popStencil() {}

    // Escape hatch for custom drawing that needs the renderer itself.
    virtual void custom(const std::function<void(Renderer&)>& fn) { fn(*this); }
};

}  // namespace engine
