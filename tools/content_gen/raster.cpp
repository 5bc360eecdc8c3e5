/*
 * Draws antialiased shapes into a floating-point canvas and turns the result into 8-bit RGBA
 * pictures. Canvas::draw takes a Shape, a style and a transform from sprite space to shape space,
 * finds the pixels the shape can touch, and asks the shape for a signed distance at each pixel
 * centre. That distance becomes coverage, which blend composites with the paint's colour. The
 * canvas stores colour multiplied by alpha, so later draws lie over earlier ones and toImage must
 * divide alpha out again. The blit and crop helpers work on finished pictures and copy pixels
 * without blending.
 */
#include "raster.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

constexpr float PI = 3.14159265358979f;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Antialiased coverage of a signed distance; softness widens the ramp for shadows and glows.
float coverage(float d, float softness) {
    // The ramp is centred on the edge. With softness 0, d = -0.5 gives 1, d = 0 gives 0.5 and d =
    // 0.5 gives 0; softness 2 stretches it to 2.5 pixels either side and eases both ends.
    const float w = 0.5f + softness;
    float t = clamp01((w - d) / (2 * w));
    return softness > 0 ? t * t * (3 - 2 * t) : t;
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float ex = bx - ax, ey = by - ay;
    const float wx = px - ax, wy = py - ay;
    const float len2 = ex * ex + ey * ey;
    // Clamping the projection makes points beyond an end measure to that end. A zero-length
    // segment would divide by zero, so it is treated as the point a.
    const float h = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0;
    const float dx = wx - ex * h, dy = wy - ey * h;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// t is not clamped here; Paint::at clamps it before calling.
Rgba mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba scaled(const Rgba& c, float k) { return {clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k), c.a}; }

bool writePng(const std::string& path, const Image& image) {
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4) != 0;
}

// Replaces all four channels, transparent pixels included, and clips whatever falls outside dst.
// crop depends on that clipping when it passes negative offsets.
void blit(Image& dst, const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.height) continue;
        for (int sx = 0; sx < src.width; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.width) continue;
            std::copy_n(src.at(sx, sy), 4, dst.at(dx, dy));
        }
    }
}

Image crop(const Image& src, int x, int y, int w, int h) {
    Image out(std::max(0, w), std::max(0, h));
    blit(out, src, -x, -y);
    return out;
}

Transform Transform::rotateAbout(float degrees, float px, float py) {
    const float r = degrees * PI / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    // Rotating the sample point about the pivot.
    return {cs, sn, -sn, cs, px - cs * px + sn * py, py - sn * px - cs * py};
}

Transform Transform::scaleAbout(float sx, float sy, float px, float py) {
    return {sx, 0, 0, sy, px - sx * px, py - sy * py};
}

// The result applies this transform first and n second; swapping them generally gives another
// result.
Transform Transform::then(const Transform& n) const {
    return {n.a * a + n.c * b, n.b * a + n.d * b,          n.a * c + n.c * d,
            n.b * c + n.d * d, n.a * tx + n.c * ty + n.tx, n.b * tx + n.d * ty + n.ty};
}

void Transform::apply(float x, float y, float& ox, float& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
}

Transform Transform::inverse() const {
    const float det = a * d - b * c;
    // A transform that flattens the plane has no inverse, so the default Transform is returned
    // instead of dividing by almost zero.
    if (std::fabs(det) < 1e-9f) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Shape Shape::circle(float cx, float cy, float r) {
    Shape s;
    s._kind = Kind::Circle;
    s._p[0] = cx, s._p[1] = cy, s._p[2] = r;
    return s;
}

Shape Shape::ellipse(float cx, float cy, float rx, float ry) {
    Shape s;
    s._kind = Kind::Ellipse;
    // distance divides by both radii, so they are kept above zero.
    s._p[0] = cx, s._p[1] = cy, s._p[2] = std::max(0.01f, rx), s._p[3] = std::max(0.01f, ry);
    return s;
}

Shape Shape::rect(float x, float y, float w, float h, float round) {
    Shape s;
    s._kind = Kind::Rect;
    // The corner radius is limited to half the shorter side: a 40 by 10 box with round 8 gets 5.
    // More would make the inner box in distance negative in size.
    s._p[0] = x, s._p[1] = y, s._p[2] = w, s._p[3] = h, s._p[4] = std::min(round, std::min(w, h) / 2);
    return s;
}

Shape Shape::polygon(std::vector<float> xy) {
    Shape s;
    s._kind = Kind::Polygon;
    s._xy = std::move(xy);
    return s;
}

Shape Shape::capsule(float x0, float y0, float x1, float y1, float width) {
    Shape s;
    s._kind = Kind::Capsule;
    s._p[0] = x0, s._p[1] = y0, s._p[2] = x1, s._p[3] = y1, s._p[4] = width / 2;
    return s;
}

// Negative inside, zero on the edge, positive outside, in shape units.
float Shape::distance(float x, float y) const {
    switch (_kind) {
        case Kind::Circle: return std::hypot(x - _p[0], y - _p[1]) - _p[2];
        case Kind::Ellipse: {
            const float px = (x - _p[0]), py = (y - _p[1]);
            // An approximation: k0 is 1 on the outline, and k1 scales the result back to a length.
            // For radii 4 and 2, the point (8, 0) gives k0 = 2, k1 = 0.5 and distance 4.
            const float k0 = std::hypot(px / _p[2], py / _p[3]);
            const float k1 = std::hypot(px / (_p[2] * _p[2]), py / (_p[3] * _p[3]));
            // At the centre both terms vanish, so the depth to the nearest edge is returned
            // directly.
            if (k1 < 1e-6f) return -std::min(_p[2], _p[3]);
            return k0 * (k0 - 1) / k1;
        }
        case Kind::Rect: {
            const float r = _p[4];
            // qx and qy measure past an inner box shrunk by r; subtracting r at the end grows it
            // back with round corners.
            const float qx = std::fabs(x - (_p[0] + _p[2] / 2)) - (_p[2] / 2 - r);
            const float qy = std::fabs(y - (_p[1] + _p[3] / 2)) - (_p[3] / 2 - r);
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
        }
        case Kind::Capsule: return segmentDistance(x, y, _p[0], _p[1], _p[2], _p[3]) - _p[4];
        case Kind::Polygon: {
            const size_t n = _xy.size() / 2;
            // Fewer than three points enclose nothing; the huge distance yields no coverage.
            if (n < 3) return 1e9f;
            float best = 1e9f;
            bool inside = false;
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const float xi = _xy[2 * i], yi = _xy[2 * i + 1], xj = _xy[2 * j], yj = _xy[2 * j + 1];
                best = std::min(best, segmentDistance(x, y, xj, yj, xi, yi));
                // Even-odd test along a horizontal ray. Comparing both ends with > counts a shared
                // vertex once and skips level edges, so yj - yi is never zero here.
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
            }
            return inside ? -best : best;
        }
    }
    return 1e9f;
}

void Shape::bounds(float& x0, float& y0, float& x1, float& y1) const {
    switch (_kind) {
        case Kind::Circle: x0 = _p[0] - _p[2], y0 = _p[1] - _p[2], x1 = _p[0] + _p[2], y1 = _p[1] + _p[2]; return;
        case Kind::Ellipse: x0 = _p[0] - _p[2], y0 = _p[1] - _p[3], x1 = _p[0] + _p[2], y1 = _p[1] + _p[3]; return;
        case Kind::Rect: x0 = _p[0], y0 = _p[1], x1 = _p[0] + _p[2], y1 = _p[1] + _p[3]; return;
        case Kind::Capsule:
            x0 = std::min(_p[0], _p[2]) - _p[4], x1 = std::max(_p[0], _p[2]) + _p[4];
            y0 = std::min(_p[1], _p[3]) - _p[4], y1 = std::max(_p[1], _p[3]) + _p[4];
            return;
        case Kind::Polygon:
            x0 = y0 = 1e9f, x1 = y1 = -1e9f;
            for (size_t i = 0; i + 1 < _xy.size(); i += 2) {
                x0 = std::min(x0, _xy[i]), x1 = std::max(x1, _xy[i]);
                y0 = std::min(y0, _xy[i + 1]), y1 = std::max(y1, _xy[i + 1]);
            }
            // With no points the limits are still inverted, so the box collapses to zero.
            if (x0 > x1) x0 = y0 = x1 = y1 = 0;
            return;
    }
}

Rgba Paint::at(float x, float y, float bx0, float by0, float bx1, float by1) const {
    if (kind == Kind::Solid) return c0;
    const float bw = std::max(1e-3f, bx1 - bx0), bh = std::max(1e-3f, by1 - by0);
    // Relative coordinates are fractions of the shape's box: 0.5 in a box from 10 to 30 is 20.
    auto px = [&](float f) { return relative ? bx0 + f * bw : f; };
    auto py = [&](float f) { return relative ? by0 + f * bh : f; };
    if (kind == Kind::Linear) {
        const float ax = px(x0), ay = py(y0), ex = px(x1) - ax, ey = py(y1) - ay;
        const float len2 = ex * ex + ey * ey;
        const float t = len2 > 0 ? clamp01(((x - ax) * ex + (y - ay) * ey) / len2) : 0;
        return mix(c0, c1, t);
    }
    const float cx = px(x0), cy = py(y0);
    // Radial paints keep their radius in x1; when relative, it is a fraction of the longer side.
    const float r = std::max(1e-3f, relative ? x1 * std::max(bw, bh) : x1);
    return mix(c0, c1, clamp01(std::hypot(x - cx, y - cy) / r));
}

Canvas::Canvas(int width, int height) : _w(width), _h(height), _px(size_t(width) * size_t(height) * 4, 0.0f) {}

// Does no bounds check, so the caller must clip x and y as draw does. Half-covered white over
// opaque black gives colour 0.5 and alpha 0.5 + 0.5 = 1.
void Canvas::blend(int x, int y, const Rgba& c, float cov, bool additive) {
    float* p = &_px[(size_t(y) * size_t(_w) + size_t(x)) * 4];
    const float a = clamp01(c.a * cov);
    if (a <= 0) return;
    if (additive) {
        p[0] = std::min(1.0f, p[0] + c.r * a);
        p[1] = std::min(1.0f, p[1] + c.g * a);
        p[2] = std::min(1.0f, p[2] + c.b * a);
        p[3] = std::min(1.0f, p[3] + a);
        return;
    }
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

void Canvas::draw(const Shape& shape, const DrawStyle& style, const Transform& toShape) {
    float bx0, by0, bx1, by1;
    shape.bounds(bx0, by0, bx1, by1);
    // Converts shape units to pixels through the area scale. For a shape drawn at double size the
    // determinant is 0.25, scale 0.5 and unit 2; uneven scaling gets only an average.
    const float scale = std::sqrt(std::fabs(toShape.a * toShape.d - toShape.b * toShape.c));
    const float unit = scale > 1e-6f ? 1.0f / scale : 1.0f;  // shape units per pixel, inverted
    const float margin = style.outlineWidth + style.softness * 2 + 2;

    // Sprite-space box of the shape.
    const Transform toSprite = toShape.inverse();
    float sx0 = 1e9f, sy0 = 1e9f, sx1 = -1e9f, sy1 = -1e9f;
    const float cx[4] = {bx0, bx1, bx0, bx1}, cy[4] = {by0, by0, by1, by1};
    // All four corners are mapped because rotation can make any of them the extreme.
    for (int i = 0; i < 4; ++i) {
        float ox, oy;
        toSprite.apply(cx[i], cy[i], ox, oy);
        sx0 = std::min(sx0, ox), sy0 = std::min(sy0, oy), sx1 = std::max(sx1, ox), sy1 = std::max(sy1, oy);
    }
    // Clipping to the canvas is what keeps blend in range; a shape wholly outside leaves an empty
    // loop.
    const int ix0 = std::max(0, int(std::floor(sx0 - margin))), iy0 = std::max(0, int(std::floor(sy0 - margin)));
    const int ix1 = std::min(_w - 1, int(std::ceil(sx1 + margin))),
              iy1 = std::min(_h - 1, int(std::ceil(sy1 + margin)));

    const Shape gloss =
        Shape::ellipse(bx0 + 0.36f * (bx1 - bx0), by0 + 0.26f * (by1 - by0), 0.22f * (bx1 - bx0), 0.12f * (by1 - by0));
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            float lx, ly;
            toShape.apply(x + 0.5f, y + 0.5f, lx, ly);
            const float d = shape.distance(lx, ly) * unit;
            // The outline is the shape grown by its width and also lies under the fill, so it must
            // be blended first and shows through a translucent fill.
            if (style.outlineWidth > 0) {
                blend(x, y, style.outline, coverage(d - style.outlineWidth, style.softness) * style.opacity,
                      style.additive);
            }
            const float cov = coverage(d, style.softness) * style.opacity;
            if (cov <= 0) continue;
            Rgba c = style.fill.at(lx, ly, bx0, by0, bx1, by1);
            if (style.shade != 0) {
                const float v = clamp01((ly - by0) / std::max(1e-3f, by1 - by0));
                // Neutral 35% of the way down the box: shade 0.4 multiplies by 1.14 at the top and
                // 0.74 at the bottom.
                c = scaled(c, 1 + style.shade * (0.35f - v));
            }
            if (style.gloss > 0) {
                const float g = coverage(gloss.distance(lx, ly) * unit, 1.5f) * style.gloss;
                c = mix(c, Rgba{1, 1, 1, c.a}, g);
            }
            blend(x, y, c, cov, style.additive);
        }
    }
}

Image Canvas::toImage() const {
    Image img(_w, _h);
    for (size_t i = 0; i < size_t(_w) * size_t(_h); ++i) {
        const float a = _px[i * 4 + 3];
        for (int k = 0; k < 3; ++k) {
            // Fully transparent pixels become black rather than dividing by zero. Stored 0.25 at
            // alpha 0.5 comes back as 0.5, written as 128.
            const float v = a > 0 ? _px[i * 4 + k] / a : 0;
            img.pixels[i * 4 + k] = uint8_t(std::lround(clamp01(v) * 255));
        }
        img.pixels[i * 4 + 3] = uint8_t(std::lround(clamp01(a) * 255));
    }
    return img;
}

}  // namespace contentgen
