#pragma once

#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/scene/node.hpp"

namespace engine {

// Shapes in solid colours, for debug drawing and simple graphics. Everything drawn is kept until clear().
// Polygons are filled as fans, so fills are meant for convex shapes.
class DrawNode : public Node {
public:
    static RefPtr<DrawNode> create();

    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    // A thick line with round ends; `radius` is half its width.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color) { drawSegment(from, to, 0.5f, color); }
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fill, float borderWidth, const Color4F& border);
    void drawSolidPoly(const std::vector<Vec2>& vertices, const Color4F& color) {
        drawPolygon(vertices, color, 0, color);
    }
    void drawCircle(const Vec2& centre, float radius, unsigned segments, const Color4F& color);
    void drawSolidCircle(const Vec2& centre, float radius, unsigned segments, const Color4F& color);
    void clear();

    void setBlendMode(BlendMode mode) { _blend = mode; }
    size_t getTriangleCount() const { return _vertices.size() / 3; }

    void draw(Renderer& renderer, const VisitState& state) override;

protected:
    DrawNode() = default;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    std::vector<Vec2> _vertices;  // local space
    std::vector<Color4B> _colors;
    BlendMode _blend = BlendMode::ALPHA;
};

}  // namespace engine
