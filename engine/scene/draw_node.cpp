#include "engine/scene/draw_node.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Enough to look round at debug sizes without flooding the renderer.
unsigned segmentsFor(float radius) { return std::clamp(static_cast<unsigned>(radius * 0.8f), 12u, 64u); }
bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

RefPtr<DrawNode> DrawNode::create() {
    RefPtr<DrawNode> d(new DrawNode());
    return d->init() ? d : nullptr;
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    if (!finite(a) || !finite(b) || !finite(c)) return;
    _vertices.insert(_vertices.end(), {a, b, c});
    _colors.insert(_colors.end(), {color, color, color});
}

void DrawNode::drawSolidCircle(const Vec2& centre, float radius, unsigned segments, const Color4F& color) {
    if (!(radius > 0)) return;
    segments = std::clamp(segments, 3u, 360u);
    const Color4B c(color);
    Vec2 prev = centre + Vec2(radius, 0);
    for (unsigned i = 1; i <= segments; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        Vec2 p = centre + Vec2(std::cos(a), std::sin(a)) * radius;
        addTriangle(centre, prev, p, c);
        prev = p;
    }
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color) {
    if (!(radius > 0 && radius < 1e6f)) return;
    drawSolidCircle(centre, radius, segmentsFor(radius), color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (!(radius > 0 && radius < 1e6f) || !finite(from) || !finite(to)) return;
    const Color4B c(color);
    Vec2 dir = (to - from).normalized();
    Vec2 n(-dir.y * radius, dir.x * radius);
    if (dir != Vec2::ZERO) {
        addTriangle(from + n, from - n, to - n, c);
        addTriangle(from + n, to - n, to + n, c);
    }
    if (radius > 1) {
        drawSolidCircle(from, radius, segmentsFor(radius), color);
        drawSolidCircle(to, radius, segmentsFor(radius), color);
    }
}

void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Vec2 p[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    for (int i = 0; i < 4; ++i) drawSegment(p[i], p[(i + 1) % 4], 0.5f, color);
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    const Color4B c(color);
    addTriangle(o, Vec2(d.x, o.y), d, c);
    addTriangle(o, d, Vec2(o.x, d.y), c);
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    addTriangle(a, b, c, Color4B(color));
}

void DrawNode::drawPolygon(const std::vector<Vec2>& v, const Color4F& fill, float borderWidth, const Color4F& border) {
    if (v.size() < 3) return;
    if (fill.a > 0)
        for (size_t i = 1; i + 1 < v.size(); ++i) addTriangle(v[0], v[i], v[i + 1], Color4B(fill));
    if (borderWidth > 0)
        for (size_t i = 0; i < v.size(); ++i) drawSegment(v[i], v[(i + 1) % v.size()], borderWidth / 2, border);
}

void DrawNode::drawCircle(const Vec2& centre, float radius, unsigned segments, const Color4F& color) {
    if (!(radius > 0)) return;
    segments = std::clamp(segments, 3u, 360u);
    Vec2 prev = centre + Vec2(radius, 0);
    for (unsigned i = 1; i <= segments; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        Vec2 p = centre + Vec2(std::cos(a), std::sin(a)) * radius;
        drawSegment(prev, p, 0.5f, color);
        prev = p;
    }
}

void DrawNode::clear() {
    _vertices.clear();
    _colors.clear();
}

void DrawNode::draw(Renderer& renderer, const VisitState& state) {
    if (_vertices.empty()) return;
    TrianglesCommand cmd;
    cmd.vertices.reserve(_vertices.size());
    for (const Vec2& v : _vertices) cmd.vertices.push_back(state.transform.apply(v));
    cmd.colors.reserve(_colors.size());
    for (const Color4B& c : _colors)
        cmd.colors.emplace_back(
            static_cast<uint8_t>(c.r * state.color.r / 255), static_cast<uint8_t>(c.g * state.color.g / 255),
            static_cast<uint8_t>(c.b * state.color.b / 255), unitToByte(c.a / 255.0f * state.opacity));
    cmd.blend = _blend;
    cmd.node = this;
    renderer.drawTriangles(cmd);
}

}  // namespace engine
