#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied), 0..1
};

Rgba mix(const Rgba& a, const Rgba& b, float t);
Rgba scaled(const Rgba& c, float k);  // brightness, alpha kept

// Straight-alpha 8-bit RGBA pixels, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// Writes a PNG; false when the file cannot be written.
bool writePng(const std::string& path, const Image& image);

// Copies src into dst with its top-left at (x, y); what falls outside dst is dropped.
void blit(Image& dst, const Image& src, int x, int y);
// The w x h rectangle at (x, y); parts outside the image come out transparent.
Image crop(const Image& src, int x, int y, int w, int h);

// 2x3 affine map from sprite space into shape space (used inverted: we sample shapes at pixel centres).
struct Transform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty
    static Transform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Transform rotateAbout(float degrees, float px, float py);
    static Transform scaleAbout(float sx, float sy, float px, float py);
    Transform then(const Transform& next) const;  // apply this, then next
    void apply(float x, float y, float& ox, float& oy) const;
    Transform inverse() const;
};

// A shape given by its signed distance in pixels (negative inside) and its local bounds.
class Shape {
public:
    enum class Kind { Circle, Ellipse, Rect, Polygon, Capsule };
    static Shape circle(float cx, float cy, float r);
    static Shape ellipse(float cx, float cy, float rx, float ry);
    static Shape rect(float x, float y, float w, float h, float round);
    static Shape polygon(std::vector<float> xy);
    static Shape capsule(float x0, float y0, float x1, float y1, float width);

    float distance(float x, float y) const;
    void bounds(float& x0, float& y0, float& x1, float& y1) const;

private:
    Kind _kind = Kind::Circle;
    float _p[6] = {};
    std::vector<float> _xy;
};

struct Paint {
    enum class Kind { Solid, Linear, Radial } kind = Kind::Solid;
    Rgba c0, c1;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 1;  // linear: from/to; radial: centre and (x1 = radius)
    bool relative = true;                  // coordinates are fractions of the shape's bounds
    Rgba at(float x, float y, float bx0, float by0, float bx1, float by1) const;
};

struct DrawStyle {
    Paint fill;
    float outlineWidth = 0;
    Rgba outline;
    float opacity = 1;
    float softness = 0;  // extra edge blur in pixels, for shadows and glows
    float shade = 0;     // top-to-bottom light falloff
    float gloss = 0;     // strength of the highlight near the top-left
    bool additive = false;
};

// Float canvas that composites shapes with analytic antialiasing.
class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return _w; }
    int height() const { return _h; }

    // toShape maps sprite pixels into the shape's own space.
    void draw(const Shape& shape, const DrawStyle& style, const Transform& toShape);
    Image toImage() const;

private:
    void blend(int x, int y, const Rgba& c, float coverage, bool additive);
    int _w, _h;
    std::vector<float> _px;  // premultiplied
};

}  // namespace contentgen
