/*
 * Supplies the plain value types for points, sizes, rectangles and 2-D affine transforms.
 * Operations return new values, apart from the compound assignments on Vec2. Transforms are
 * chained with concat, undone with inverse, and applied to points, directions or whole rectangles.
 * Equality compares floats exactly, so computed points are better matched with fuzzyEquals.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::hypot(x, y); }
    // Avoids the root, which is enough for comparing lengths as long as the other side is squared
    // too.
    float lengthSquared() const { return x * x + y * y; }
    float distance(Vec2 o) const { return (*this - o).length(); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // The sign tells the turn from this vector to `o`: (1, 0) with (0, 1) gives 1, the reverse
    // gives -1, and parallel vectors give 0.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    Vec2 normalized() const {
        float l = length();
        // A zero vector has no direction and stays zero instead of dividing by zero.
        return l > 0 ? *this / l : Vec2{};
    }
    // Compares each axis by itself, so the tolerance is a square around the point, edges included.
    bool fuzzyEquals(Vec2 o, float eps) const { return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps; }
    // `t` is not clamped: 0 gives `a`, 1 gives `b`, and 2 lands as far beyond `b` again.
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
};
inline constexpr Vec2 Vec2::ZERO{0, 0};
inline constexpr Vec2 Vec2::ONE{1, 1};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size&) const = default;
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0, 0};

// The origin is the corner with the smallest coordinates, which holds only while width and height
// are not negative. With a negative width getMaxX falls below getMinX and containsPoint is false
// everywhere.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr float getMinX() const { return origin.x; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    constexpr bool containsPoint(Vec2 p) const {
        // All four edges count as inside, so a point on an edge shared by two rectangles is in
        // both.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Rectangles that merely touch count as intersecting here, although their intersection has
        // zero size.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The overlap of both, empty (zero size) when they do not meet.
    Rect intersection(const Rect& r) const {
        float x0 = std::max(getMinX(), r.getMinX()), y0 = std::max(getMinY(), r.getMinY());
        float x1 = std::min(getMaxX(), r.getMaxX()), y1 = std::min(getMaxY(), r.getMaxY());
        if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
        // (0, 0, 10, 10) and (5, 5, 10, 10) overlap in (5, 5, 5, 5).
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // A rectangle of zero size still counts through its origin, so a union with ZERO stretches the
    // result to reach (0, 0).
    Rect unionWith(const Rect& r) const {
        float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    constexpr bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    constexpr bool operator==(const Rect&) const = default;
    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0, 0, 0, 0};

// 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // For directions and offsets, which a translation must not move.
    constexpr Vec2 applyVector(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    Rect apply(const Rect& r) const;
    // this applied after `inner`: (this * inner)(p) = this(inner(p)).
    constexpr AffineTransform concat(const AffineTransform& inner) const {
        // Order matters: translation(10, 0).concat(scaling(2, 2)) takes (1, 1) to (12, 2), while
        // the reverse order gives (22, 2).
        return {a * inner.a + c * inner.b,      b * inner.a + d * inner.b,      a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,      a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    AffineTransform inverse() const;
    constexpr bool operator==(const AffineTransform&) const = default;

    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{};

// Returns the upright box around the four transformed corners. All four are needed because
// rotation or mirroring can make any of them the extreme one; a 10x10 square turned by 45 degrees
// gets a box about 14.14 wide.
inline Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                 apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

inline AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0, cannot be undone; the all-zero
    // result sends every point to (0, 0).
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    float id = 1.0f / det;
    // The last two terms undo the translation through the inverted matrix. Scaling by 2 with tx 10
    // inverts to scaling by 0.5 with tx -5: x = 1 goes to 12 and back to 1.
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

// The factor is pi / 180, so 180 degrees give about 3.14159.
inline constexpr float degreesToRadians(float deg) { return deg * 0.01745329252f; }
inline constexpr float radiansToDegrees(float rad) { return rad * 57.29577951f; }

}  // namespace engine
