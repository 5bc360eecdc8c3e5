#include "engine/render/software_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/log.hpp"

namespace engine {

namespace {

SDL_BlendMode toSdl(BlendMode mode) {
    switch (mode) {
        case BlendMode::ALPHA: return SDL_BLENDMODE_BLEND;
        case BlendMode::ADDITIVE: return SDL_BLENDMODE_ADD;
        case BlendMode::NONE: return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Color toSdl(const Color4B& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// Quad corners in command order: bottom-left, bottom-right, top-right, top-left.
enum { BL, BR, TR, TL };

// How far outside the target geometry may reach before it is cut: SDL's triangle and rectangle
// rasterisers work in integers and wrap on coordinates far off the target.
constexpr float CLIP_MARGIN = 64;

SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    auto mix = [t](float u, float v) { return u + (v - u) * t; };
    auto byte = [&](uint8_t u, uint8_t v) { return static_cast<uint8_t>(std::lround(mix(u, v))); };
    SDL_Vertex r;
    r.position = SDL_FPoint{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)};
    r.color = SDL_Color{byte(a.color.r, b.color.r), byte(a.color.g, b.color.g), byte(a.color.b, b.color.b),
                        byte(a.color.a, b.color.a)};
    r.tex_coord = SDL_FPoint{mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)};
    return r;
}

// Appends the triangle cut to the rectangle [x0, x1] x [y0, y1] as a fan of triangles, colours and
// texture coordinates carried along, so what lands on the target is unchanged.
void appendClipped(const SDL_Vertex* tri, float x0, float y0, float x1, float y1, std::vector<SDL_Vertex>& out) {
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const SDL_FPoint& p = tri[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // nowhere to draw it
        inside = inside && p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    }
    if (inside) {
        out.insert(out.end(), tri, tri + 3);
        return;
    }
    std::vector<SDL_Vertex> poly(tri, tri + 3), next;
    // One edge of the rectangle at a time: keep what lies on its inner side.
    auto cut = [&](auto distance) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const SDL_Vertex &a = poly[i], &b = poly[(i + 1) % poly.size()];
            float da = distance(a.position), db = distance(b.position);
            if (da >= 0) next.push_back(a);
            if ((da >= 0) != (db >= 0)) next.push_back(lerp(a, b, da / (da - db)));
        }
        poly.swap(next);
    };
    cut([x0](const SDL_FPoint& p) { return p.x - x0; });
    cut([x1](const SDL_FPoint& p) { return x1 - p.x; });
    cut([y0](const SDL_FPoint& p) { return p.y - y0; });
    cut([y1](const SDL_FPoint& p) { return y1 - p.y; });
    for (size_t i = 1; i + 1 < poly.size(); ++i) out.insert(out.end(), {poly[0], poly[i], poly[i + 1]});
}

// Triangles (three vertices each) cut to the target and its margin, then drawn.
void drawClipped(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* v, size_t count, int width,
                 int height) {
    const float x0 = -CLIP_MARGIN, y0 = -CLIP_MARGIN;
    const float x1 = static_cast<float>(width) + CLIP_MARGIN, y1 = static_cast<float>(height) + CLIP_MARGIN;
    std::vector<SDL_Vertex> clipped;
    clipped.reserve(count);
    for (size_t i = 0; i + 3 <= count; i += 3) appendClipped(v + i, x0, y0, x1, y1, clipped);
    if (clipped.empty()) return;
    if (!texture) {
        SDL_RenderGeometry(renderer, nullptr, clipped.data(), static_cast<int>(clipped.size()), nullptr, 0);
        return;
    }
    // One textured triangle at a time: SDL would take a pair forming a rectangle for a blit, which
    // brings back the scratch surface and mistakes quarter turns.
    for (size_t i = 0; i + 3 <= clipped.size(); i += 3)
        SDL_RenderGeometry(renderer, texture, &clipped[i], 3, nullptr, 0);
}

// An upright rectangle kept to the target and its margin, for the same reason.
SDL_FRect clampedRect(float x0, float y0, float x1, float y1, int width, int height) {
    x0 = std::max(x0, -CLIP_MARGIN), y0 = std::max(y0, -CLIP_MARGIN);
    x1 = std::min(x1, static_cast<float>(width) + CLIP_MARGIN);
    y1 = std::min(y1, static_cast<float>(height) + CLIP_MARGIN);
    return SDL_FRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::unique_ptr<SoftwareRenderer> SoftwareRenderer::create(int width, int height) {
    std::unique_ptr<SoftwareRenderer> r(new SoftwareRenderer());
    if (!r->init(width, height)) return nullptr;
    return r;
}

bool SoftwareRenderer::init(int width, int height) {
    if (!Image::isValidSize(width, height)) return false;
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!_surface) {
        logf(LogLevel::ERROR, "renderer: cannot make a %d x %d surface: %s", width, height, SDL_GetError());
        return false;
    }
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) {
        logf(LogLevel::ERROR, "renderer: %s", SDL_GetError());
        return false;
    }
    _width = width;
    _height = height;
    setDesignToPixels(AffineTransform::IDENTITY);
    clear(Color4B::TRANSPARENT);
    return true;
}

SoftwareRenderer::~SoftwareRenderer() {
    for (auto& [id, up] : _textures) SDL_DestroyTexture(up.texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

void SoftwareRenderer::setDesignToPixels(const AffineTransform& designToPixels) {
    // Target pixels have y up from the bottom; SDL's go down from the top.
    AffineTransform flip{1, 0, 0, -1, 0, static_cast<float>(_height)};
    _toSdl = flip.concat(designToPixels);
}

void SoftwareRenderer::clear(const Color4B& c) {
    // SDL's blending keeps the target premultiplied; so must the clear colour.
    auto pre = [&](uint8_t v) { return static_cast<uint8_t>((v * c.a + 127) / 255); };
    SDL_SetRenderDrawColor(_renderer, pre(c.r), pre(c.g), pre(c.b), c.a);
    SDL_RenderClear(_renderer);
}

void SoftwareRenderer::beginFrame(const AffineTransform& designToPixels, const Color4B& clearColor) {
    _scissors.clear();
    _stencils.clear();
    _recording = 0;
    _nestedInMask = 0;
    applyClip();
    clear(clearColor);
    setDesignToPixels(designToPixels);
}

void SoftwareRenderer::endFrame() {
    releaseDeadTextures();
    SDL_RenderFlush(_renderer);
}

SDL_Surface* SoftwareRenderer::flushedSurface() {
    SDL_RenderFlush(_renderer);
    return _surface;
}

void SoftwareRenderer::releaseDeadTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.owner.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Texture* SoftwareRenderer::textureFor(const Texture2D* texture) {
    auto it = _textures.find(texture->getId());
    if (it != _textures.end() && it->second.version == texture->getVersion()) return it->second.texture;
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    SDL_Texture* t = nullptr;
    if (it != _textures.end()) {
        t = it->second.texture;
    } else {
        // The surface's own format, so plain blits take SDL's fast paths.
        t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) {
            logf(LogLevel::ERROR, "renderer: cannot upload a %d x %d texture: %s", w, h, SDL_GetError());
            return nullptr;
        }
    }
    _convert.resize(static_cast<size_t>(w) * h * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, texture->getPixels().data(), w * 4, SDL_PIXELFORMAT_ARGB8888,
                      _convert.data(), w * 4);
    SDL_UpdateTexture(t, nullptr, _convert.data(), w * 4);
    _textures[texture->getId()] = Uploaded{t, WeakRef<Texture2D>(texture), texture->getVersion()};
    return t;
}

void SoftwareRenderer::drawQuad(const QuadCommand& quad) {
    if (_recording > 0) {
        _stencils.back().quads.push_back(quad);
        _stencils.back().isQuad.push_back(true);
        return;
    }
    if (_clipEmpty) return;
    renderQuad(quad, false);
}

void SoftwareRenderer::renderQuad(const QuadCommand& q, bool coverageOnly) {
    Vec2 p[4];
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < 4; ++i) {
        p[i] = _toSdl.apply(q.vertices[i]);
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return;
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    if (!(x1 > 0 && y1 > 0 && x0 < _width && y0 < _height)) return;  // off target (or NaN)
    if (!coverageOnly && q.color.a == 0 && q.blend != BlendMode::NONE) return;

    const bool solid = coverageOnly || !q.texture;
    const Color4B color = coverageOnly ? Color4B::WHITE : q.color;
    const SDL_BlendMode blend = coverageOnly ? SDL_BLENDMODE_BLEND : toSdl(q.blend);
    const bool axisAligned =
        near(p[BL].y, p[BR].y) && near(p[TL].y, p[TR].y) && near(p[BL].x, p[TL].x) && near(p[BR].x, p[TR].x);

    SDL_Texture* texture = solid ? nullptr : textureFor(q.texture);
    if (!solid && !texture) return;
    if (solid && axisAligned) {
        SDL_SetRenderDrawBlendMode(_renderer, blend);
        SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
        SDL_FRect r = clampedRect(x0, y0, x1, y1, _width, _height);
        SDL_RenderFillRectF(_renderer, &r);
        return;
    }

    // Which corner of the stored picture each vertex shows, as (s, t) in 0..1, t down the texture.
    // A rotated frame is stored turned clockwise: its bottom-left corner sits at the stored top-left.
    Vec2 uv[4];
    if (q.rotated) {
        uv[BL] = {0, 0}, uv[BR] = {0, 1}, uv[TR] = {1, 1}, uv[TL] = {1, 0};
    } else {
        uv[BL] = {0, 1}, uv[BR] = {1, 1}, uv[TR] = {1, 0}, uv[TL] = {0, 0};
    }
    if (q.flipX) std::swap(uv[BL], uv[BR]), std::swap(uv[TL], uv[TR]);
    if (q.flipY) std::swap(uv[BL], uv[TL]), std::swap(uv[BR], uv[TR]);

    if (!solid) {
        int at00 = 0, at10 = 0, at01 = 0;
        for (int i = 0; i < 4; ++i) {
            if (uv[i] == Vec2(0, 0)) at00 = i;
            if (uv[i] == Vec2(1, 0)) at10 = i;
            if (uv[i] == Vec2(0, 1)) at01 = i;
        }
        Vec2 a = p[at00], e1 = p[at10] - a, e2 = p[at01] - a;
        float w = e1.length(), h = e2.length();
        if (w < 1e-4f || h < 1e-4f) return;
        if (std::fabs(e1.dot(e2)) <= 1e-3f * w * h) {
            // A rectangle: one blit, rotated and mirrored as needed, as SDL draws sprites fastest.
            SDL_RendererFlip flip = SDL_FLIP_NONE;
            float angle = radiansToDegrees(std::atan2(e1.y, e1.x));
            if (e1.cross(e2) < 0) {
                // Mirrored: either flip works; take the one that needs less turning.
                float angleH = radiansToDegrees(std::atan2(-e1.y, -e1.x));
                if (std::fabs(angleH) < std::fabs(angle)) {
                    flip = SDL_FLIP_HORIZONTAL;
                    angle = angleH;
                } else {
                    flip = SDL_FLIP_VERTICAL;
                }
            }
            if (std::fabs(angle) < 1e-3f) angle = 0;
            // SDL's blits take the destination in integers.
            const float farOff = 1 << 20;
            if (!(x0 < -farOff || y0 < -farOff || x1 > farOff || y1 > farOff)) {
                SDL_SetTextureBlendMode(texture, blend);
                SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(texture, color.a);
                // The part of the picture (0..1 across e1 and e2) that can reach the target. SDL scales,
                // turns or mirrors in a scratch surface of the whole destination, so a zoomed or rotating
                // backdrop far larger than the target would cost time and memory for pixels never shown.
                float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
                if (w * h > static_cast<float>(_width) * static_cast<float>(_height)) {
                    s0 = t0 = 1, s1 = t1 = 0;
                    const Vec2 corners[4] = {{-1, -1},
                                             {static_cast<float>(_width) + 1, -1},
                                             {-1, static_cast<float>(_height) + 1},
                                             {static_cast<float>(_width) + 1, static_cast<float>(_height) + 1}};
                    for (const Vec2& c : corners) {
                        float s = (c - a).dot(e1) / (w * w), t = (c - a).dot(e2) / (h * h);
                        s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, t), t1 = std::max(t1, t);
                    }
                    s0 = std::max(s0, 0.0f), t0 = std::max(t0, 0.0f), s1 = std::min(s1, 1.0f), t1 = std::min(t1, 1.0f);
                    if (!(s0 < s1 && t0 < t1)) return;
                }
                // Whole source pixels, and the destination that exactly they cover.
                const Rect& tr = q.textureRect;
                const float sw = std::max(1.0f, std::round(tr.size.width)),
                            sh = std::max(1.0f, std::round(tr.size.height));
                const float px0 = std::floor(s0 * sw), px1 = std::ceil(s1 * sw);
                const float py0 = std::floor(t0 * sh), py1 = std::ceil(t1 * sh);
                s0 = px0 / sw, s1 = px1 / sw, t0 = py0 / sh, t1 = py1 / sh;
                Vec2 centre = a + e1 * ((s0 + s1) / 2) + e2 * ((t0 + t1) / 2);
                const float dw = w * (s1 - s0), dh = h * (t1 - t0);
                SDL_FRect dst{centre.x - dw / 2, centre.y - dh / 2, dw, dh};
                // Magnified so far that even one source pixel dwarfs the target: triangles instead.
                const bool stillHuge = dw * dh > 4 * static_cast<float>(_width) * static_cast<float>(_height);
                SDL_Rect src{static_cast<int>(std::lround(tr.origin.x + px0)),
                             static_cast<int>(std::lround(tr.origin.y + py0)), static_cast<int>(px1 - px0),
                             static_cast<int>(py1 - py0)};
                if (!stillHuge || (angle == 0 && flip == SDL_FLIP_NONE && dw == src.w && dh == src.h)) {
                    SDL_RenderCopyExF(_renderer, texture, &src, &dst, angle, nullptr, flip);
                    return;
                }
                // Then only a few texels can show; each is a solid quad (SDL's textured triangles lose
                // their place inside a texel at such magnification).
                const int texW = q.texture->getPixelsWide(), texH = q.texture->getPixelsHigh();
                if (src.w * src.h <= 64 && src.x >= 0 && src.y >= 0 && src.x + src.w <= texW && src.y + src.h <= texH) {
                    const std::vector<uint8_t>& texels = q.texture->getPixels();
                    const Vec2 du = e1 / sw, dv = e2 / sh;
                    SDL_SetRenderDrawBlendMode(_renderer, blend);
                    for (int j = 0; j < src.h; ++j)
                        for (int i = 0; i < src.w; ++i) {
                            const uint8_t* t =
                                &texels[(static_cast<size_t>(src.y + j) * static_cast<size_t>(texW) + src.x + i) * 4];
                            const SDL_Color c{
                                static_cast<uint8_t>(t[0] * color.r / 255), static_cast<uint8_t>(t[1] * color.g / 255),
                                static_cast<uint8_t>(t[2] * color.b / 255), static_cast<uint8_t>(t[3] * color.a / 255)};
                            if (c.a == 0 && blend != SDL_BLENDMODE_NONE) continue;
                            const Vec2 o = a + du * (px0 + static_cast<float>(i)) + dv * (py0 + static_cast<float>(j));
                            const Vec2 corner[4] = {o, o + du, o + du + dv, o + dv};
                            SDL_Vertex tri[6];
                            const int order[6] = {0, 1, 2, 0, 2, 3};
                            for (int k = 0; k < 6; ++k)
                                tri[k] =
                                    SDL_Vertex{SDL_FPoint{corner[order[k]].x, corner[order[k]].y}, c, SDL_FPoint{0, 0}};
                            drawClipped(_renderer, nullptr, tri, 6, _width, _height);
                        }
                    return;
                }
            }
        }
    }

    // Skewed quads (and solid rotated ones) go through textured or coloured triangles.
    SDL_Vertex v[4];
    const float tw = q.texture ? static_cast<float>(q.texture->getPixelsWide()) : 1;
    const float th = q.texture ? static_cast<float>(q.texture->getPixelsHigh()) : 1;
    const Rect& tr = q.textureRect;
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{p[i].x, p[i].y};
        v[i].color = toSdl(color);
        v[i].tex_coord =
            SDL_FPoint{(tr.origin.x + uv[i].x * tr.size.width) / tw, (tr.origin.y + uv[i].y * tr.size.height) / th};
    }
    const SDL_Vertex triangles[6] = {v[BL], v[BR], v[TR], v[BL], v[TR], v[TL]};
    if (texture) {
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, blend);
    }
    drawClipped(_renderer, texture, triangles, 6, _width, _height);
}

void SoftwareRenderer::drawTriangles(const TrianglesCommand& triangles) {
    if (_recording > 0) {
        _stencils.back().triangles.push_back(triangles);
        _stencils.back().isQuad.push_back(false);
        return;
    }
    if (_clipEmpty) return;
    renderTriangles(triangles, false);
}

void SoftwareRenderer::renderTriangles(const TrianglesCommand& cmd, bool coverageOnly) {
    const size_t n = cmd.vertices.size() - cmd.vertices.size() % 3;
    if (n == 0) return;
    const bool perVertex = !coverageOnly && cmd.colors.size() >= n;
    const Color4B one = coverageOnly || cmd.colors.empty() ? Color4B::WHITE : cmd.colors[0];
    const SDL_BlendMode blend = coverageOnly ? SDL_BLENDMODE_BLEND : toSdl(cmd.blend);
    const bool textured = !coverageOnly && cmd.texture && cmd.texCoords.size() >= n;
    SDL_Texture* texture = textured ? textureFor(cmd.texture) : nullptr;
    if (textured && !texture) return;
    SDL_SetRenderDrawBlendMode(_renderer, blend);

    std::vector<SDL_Vertex> v(n);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 p = _toSdl.apply(cmd.vertices[i]);
        v[i].position = SDL_FPoint{p.x, p.y};
        v[i].color = toSdl(perVertex ? cmd.colors[i] : one);
        v[i].tex_coord = textured ? SDL_FPoint{cmd.texCoords[i].x, cmd.texCoords[i].y} : SDL_FPoint{0, 0};
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    if (!(x1 > 0 && y1 > 0 && x0 < _width && y0 < _height)) return;
    if (texture) {
        // The vertex colours tint; the texture's own modulation stays neutral.
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        drawClipped(_renderer, texture, v.data(), n, _width, _height);
        return;
    }

    // Two triangles covering an upright rectangle in one colour (layers, backgrounds): one fill.
    if (n == 6 && !perVertex) {
        bool corners = true;
        for (const SDL_Vertex& q : v)
            corners = corners && (near(q.position.x, x0) || near(q.position.x, x1)) &&
                      (near(q.position.y, y0) || near(q.position.y, y1));
        auto area = [&](int i) {
            Vec2 a(v[i].position.x, v[i].position.y), b(v[i + 1].position.x, v[i + 1].position.y),
                c(v[i + 2].position.x, v[i + 2].position.y);
            return std::fabs((b - a).cross(c - a)) / 2;
        };
        if (corners && near(area(0) + area(3), (x1 - x0) * (y1 - y0))) {
            SDL_SetRenderDrawColor(_renderer, one.r, one.g, one.b, one.a);
            SDL_FRect r = clampedRect(x0, y0, x1, y1, _width, _height);
            SDL_RenderFillRectF(_renderer, &r);
            return;
        }
    }
    drawClipped(_renderer, nullptr, v.data(), n, _width, _height);
}

void SoftwareRenderer::pushScissor(const Rect& worldRect) {
    Rect r = _toSdl.apply(worldRect);
    PixelRect px;
    int x0 = static_cast<int>(std::lround(r.getMinX())), x1 = static_cast<int>(std::lround(r.getMaxX()));
    int y0 = static_cast<int>(std::lround(r.getMinY())), y1 = static_cast<int>(std::lround(r.getMaxY()));
    // Inside the enclosing rectangle, or the target.
    int ex0 = 0, ey0 = 0, ex1 = _width, ey1 = _height;
    if (!_scissors.empty()) {
        const PixelRect& e = _scissors.back();
        ex0 = e.x, ey0 = e.y, ex1 = e.x + e.w, ey1 = e.y + e.h;
    }
    px.x = std::max(x0, ex0);
    px.y = std::max(y0, ey0);
    px.w = std::max(0, std::min(x1, ex1) - px.x);
    px.h = std::max(0, std::min(y1, ey1) - px.y);
    if (!std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) ||
        !std::isfinite(r.size.height))
        px.w = px.h = 0;
    _scissors.push_back(px);
    applyClip();
}

void SoftwareRenderer::popScissor() {
    if (!_scissors.empty()) _scissors.pop_back();
    applyClip();
}

void SoftwareRenderer::applyClip() {
    if (_scissors.empty()) {
        _clipEmpty = false;
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    const PixelRect& s = _scissors.back();
    _clipEmpty = s.w <= 0 || s.h <= 0;
    if (_clipEmpty) return;  // nothing is drawn, so SDL's clip does not matter
    SDL_Rect r{s.x, s.y, s.w, s.h};
    SDL_RenderSetClipRect(_renderer, &r);
}

void SoftwareRenderer::copySurface(std::vector<uint32_t>& out) {
    SDL_Surface* s = flushedSurface();
    out.resize(static_cast<size_t>(_width) * _height);
    for (int y = 0; y < _height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * _width], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(_width) * 4);
}

void SoftwareRenderer::restoreSurface(const std::vector<uint32_t>& pixels, const std::vector<uint8_t>* keepMask) {
    SDL_Surface* s = flushedSurface();
    for (int y = 0; y < _height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        const size_t base = static_cast<size_t>(y) * _width;
        if (!keepMask) {
            std::memcpy(row, &pixels[base], static_cast<size_t>(_width) * 4);
            continue;
        }
        for (int x = 0; x < _width; ++x)
            if (!(*keepMask)[base + x]) row[x] = pixels[base + x];
    }
}

// Stencils work on the pixels: the mask is drawn alone on a cleared target and read back, then the
// target is put back; when the clipped content is done, what it drew outside the mask is undone.
void SoftwareRenderer::beginStencil() {
    if (_recording > 0) {
        ++_nestedInMask;  // a clipping node inside a stencil only adds to the mask
        return;
    }
    _stencils.emplace_back();
    _recording = 1;
}

void SoftwareRenderer::endStencil(float alphaThreshold, bool inverted) {
    if (_nestedInMask > 0 || _recording == 0 || _stencils.empty()) return;
    _recording = 0;
    Stencil& s = _stencils.back();
    copySurface(s.before);
    clear(Color4B::TRANSPARENT);
    // A threshold of 1 or more takes the stencil's whole shape; below, only pixels more opaque than it.
    const bool shapeOnly = !(alphaThreshold < 1);
    if (_clipEmpty) {
        // Nothing of the mask can land; the content cannot either.
    } else {
        size_t qi = 0, ti = 0;
        for (bool isQuad : s.isQuad) {
            if (isQuad)
                renderQuad(s.quads[qi++], shapeOnly);
            else
                renderTriangles(s.triangles[ti++], shapeOnly);
        }
    }
    SDL_Surface* surf = flushedSurface();
    const unsigned limit = shapeOnly ? 0u : static_cast<unsigned>(std::max(0.0f, alphaThreshold) * 255.0f);
    s.mask.assign(static_cast<size_t>(_width) * _height, 0);
    for (int y = 0; y < _height; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surf->pixels) + y * surf->pitch);
        for (int x = 0; x < _width; ++x) {
            bool inside = (row[x] >> 24) > limit;
            s.mask[static_cast<size_t>(y) * _width + x] = inside != inverted;
        }
    }
    s.quads.clear();
    s.triangles.clear();
    s.isQuad.clear();
    restoreSurface(s.before, nullptr);
    s.active = true;
}

void SoftwareRenderer::popStencil() {
    if (_nestedInMask > 0) {
        --_nestedInMask;
        return;
    }
    if (_stencils.empty()) return;
    Stencil& s = _stencils.back();
    if (s.active)
        restoreSurface(s.before, &s.mask);
    else
        _recording = 0;  // a stencil never ended: its mask is dropped and nothing was drawn
    _stencils.pop_back();
}

RefPtr<Image> SoftwareRenderer::readPixels() {
    SDL_Surface* s = flushedSurface();
    auto img = Image::create(_width, _height);
    if (!img) return nullptr;
    SDL_ConvertPixels(_width, _height, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                      img->getData().data(), _width * 4);
    // Blending straight colours onto the target as SDL does (rgb = src * a + dst * (1 - a), alpha = a +
    // dst alpha * (1 - a)) leaves it premultiplied; pictures are straight.
    auto& px = img->getData();
    for (size_t i = 0; i < px.size(); i += 4) {
        const unsigned a = px[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            px[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (px[i + c] * 255u + a / 2) / a));
    }
    return img;
}

bool SoftwareRenderer::saveScreenshot(const std::string& fullPath) {
    auto img = readPixels();
    return img && img->saveToFile(fullPath);
}

}  // namespace engine
