#include "engine/scene/label.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/font_cache.hpp"
#include "engine/assets/image.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

namespace {

using Mask = std::vector<float>;  // coverage 0..1, canvas rows top to bottom
constexpr int64_t MAX_CANVAS_PIXELS = 4096 * 1024;

int textWidth(TTF_Font* font, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, s.c_str(), &w, &h) == 0 ? w : 0;
}

// Byte length of the UTF-8 sequence starting at s[i] (1 for stray bytes).
size_t utf8Length(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, s.size() - i);
}

// Greedy word wrap; a word wider than the line is cut between characters.
void wrapParagraph(TTF_Font* font, const std::string& paragraph, int width, std::vector<std::string>& out) {
    std::string current;
    size_t pos = 0;
    while (pos <= paragraph.size()) {
        size_t space = paragraph.find(' ', pos);
        if (space == std::string::npos) space = paragraph.size();
        std::string word = paragraph.substr(pos, space - pos);
        pos = space + 1;
        std::string candidate = current.empty() ? word : current + " " + word;
        if (textWidth(font, candidate) <= width) {
            current = std::move(candidate);
            continue;
        }
        if (!current.empty()) out.push_back(current);
        current = word;
        while (current.size() > 1 && textWidth(font, current) > width) {
            size_t cut = 0;
            for (size_t i = 0; i < current.size();) {
                size_t next = i + utf8Length(current, i);
                if (cut > 0 && textWidth(font, current.substr(0, next)) > width) break;
                cut = next;
                i = next;
            }
            if (cut >= current.size()) break;
            out.push_back(current.substr(0, cut));
            current = current.substr(cut);
        }
    }
    out.push_back(current);
}

// Adds the glyph coverage of a rendered line into the mask at (x, y), keeping the stronger.
void stamp(SDL_Surface* glyphs, Mask& mask, int w, int h, int x0, int y0) {
    if (!glyphs) return;
    SDL_Surface* s = glyphs->format->format == SDL_PIXELFORMAT_ARGB8888
                         ? glyphs
                         : SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    if (s) {
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            int cy = y0 + y;
            if (cy < 0 || cy >= h) continue;
            auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                int cx = x0 + x;
                if (cx < 0 || cx >= w) continue;
                float a = (row[x] >> 24) / 255.0f;
                float& m = mask[static_cast<size_t>(cy) * w + cx];
                m = std::max(m, a);
            }
        }
        SDL_UnlockSurface(s);
        if (s != glyphs) SDL_FreeSurface(s);
    }
    SDL_FreeSurface(glyphs);
}

void boxBlur(Mask& m, int w, int h, int radius) {
    if (radius <= 0) return;
    Mask tmp(m.size());
    const float scale = 1.0f / (2 * radius + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                int xx = std::clamp(x + k, 0, w - 1);
                sum += m[static_cast<size_t>(y) * w + xx];
            }
            tmp[static_cast<size_t>(y) * w + x] = sum * scale;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                int yy = std::clamp(y + k, 0, h - 1);
                sum += tmp[static_cast<size_t>(yy) * w + x];
            }
            m[static_cast<size_t>(y) * w + x] = sum * scale;
        }
}

// Premultiplied "over": a layer of one colour whose coverage is the mask.
void paint(std::vector<float>& canvas, const Mask& mask, const Color4B& color, float strength = 1) {
    const float r = color.r / 255.0f, g = color.g / 255.0f, b = color.b / 255.0f, ca = color.a / 255.0f;
    for (size_t i = 0; i < mask.size(); ++i) {
        float a = std::min(1.0f, mask[i] * strength) * ca;
        if (a <= 0) continue;
        float* p = &canvas[i * 4];
        float keep = 1 - a;
        p[0] = r * a + p[0] * keep;
        p[1] = g * a + p[1] * keep;
        p[2] = b * a + p[2] * keep;
        p[3] = a + p[3] * keep;
    }
}

}  // namespace

Label::Label() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    RefPtr<Label> l(new Label());
    if (!l->init()) return nullptr;
    l->_text = text;
    l->_fontFile = fontFile;
    l->_fontSize = std::isfinite(fontSize) && fontSize > 0 ? fontSize : 12;
    l->_dimensions = dimensions;
    l->_hAlign = h;
    l->_vAlign = v;
    l->rebuild();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    rebuild();
}

void Label::setTTFConfig(const std::string& fontFile, float fontSize) {
    _fontFile = fontFile;
    if (std::isfinite(fontSize) && fontSize > 0) _fontSize = fontSize;
    rebuild();
}

void Label::setTextColor(const Color4B& color) {
    if (color == _textColor) return;
    _textColor = color;
    rebuild();
}

void Label::setDimensions(float width, float height) {
    _dimensions =
        Size(std::isfinite(width) ? std::max(0.0f, width) : 0, std::isfinite(height) ? std::max(0.0f, height) : 0);
    rebuild();
}

void Label::setAlignment(TextHAlignment h) { setAlignment(h, _vAlign); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == _hAlign && v == _vAlign) return;
    _hAlign = h;
    _vAlign = v;
    rebuild();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    _shadow = true;
    _shadowColor = color;
    _shadowOffset = Vec2(std::clamp(offset.width, -64.0f, 64.0f), std::clamp(offset.height, -64.0f, 64.0f));
    _shadowBlur = std::clamp(blurRadius, 0, 16);
    rebuild();
}

void Label::enableOutline(const Color4B& color, int width) {
    _outlineColor = color;
    if (width > 0) _outline = std::min(width, 32);
    rebuild();
}

void Label::enableGlow(const Color4B& color) {
    _glow = true;
    _glowColor = color;
    rebuild();
}

void Label::disableEffect() {
    _shadow = _glow = false;
    _outline = 0;
    rebuild();
}

void Label::rebuild() {
    TTF_Font* font = FontCache::getInstance().getFont(_fontFile, static_cast<int>(std::lround(_fontSize)));
    _lines.clear();
    _lineWidths.clear();
    _texture = nullptr;
    if (!font) {
        _lineHeight = 0;
        setContentSize(_dimensions);
        return;
    }
    layout(font);
    render(font);
}

void Label::layout(void* f) {
    auto* font = static_cast<TTF_Font*>(f);
    _lineHeight = static_cast<float>(TTF_FontLineSkip(font));
    const int wrap = _dimensions.width > 0 ? static_cast<int>(_dimensions.width) - 2 * _outline : 0;
    size_t start = 0;
    while (!_text.empty() && start <= _text.size()) {
        size_t nl = _text.find('\n', start);
        if (nl == std::string::npos) nl = _text.size();
        std::string paragraph = _text.substr(start, nl - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (wrap > 0)
            wrapParagraph(font, paragraph, wrap, _lines);
        else
            _lines.push_back(paragraph);
        start = nl + 1;
    }
    int blockWidth = 0;
    for (const std::string& line : _lines) {
        _lineWidths.push_back(textWidth(font, line));
        blockWidth = std::max(blockWidth, _lineWidths.back());
    }
    const float blockHeight = _lineHeight * static_cast<float>(_lines.size());
    Size size = _dimensions;
    if (!_text.empty()) {
        if (size.width <= 0) size.width = static_cast<float>(blockWidth + 2 * _outline);
        if (size.height <= 0) size.height = blockHeight + static_cast<float>(2 * _outline);
    }
    setContentSize(size);
}

void Label::render(void* f) {
    auto* font = static_cast<TTF_Font*>(f);
    if (_text.empty() || _lines.empty()) return;
    const Size& size = getContentSize();
    int margin = 0;
    if (_shadow)
        margin = std::max(
            margin, static_cast<int>(std::ceil(std::max(std::fabs(_shadowOffset.x), std::fabs(_shadowOffset.y)))) +
                        _shadowBlur);
    const int glowRadius = std::max(2, static_cast<int>(_fontSize / 6));
    if (_glow) margin = std::max(margin, glowRadius);
    const int w = std::min(Image::MAX_SIDE, static_cast<int>(std::ceil(size.width)) + 2 * margin);
    int h = std::min(Image::MAX_SIDE, static_cast<int>(std::ceil(size.height)) + 2 * margin);
    if (w <= 0 || h <= 0) return;
    // Text from content can be absurdly long; the picture keeps to a sane size and cuts the rest.
    if (static_cast<int64_t>(w) * h > MAX_CANVAS_PIXELS) h = static_cast<int>(MAX_CANVAS_PIXELS / w);

    Mask text(static_cast<size_t>(w) * h, 0), outline;
    if (_outline > 0) outline.assign(text.size(), 0);
    const float inner = size.width - 2 * _outline;
    const float blockHeight = _lineHeight * static_cast<float>(_lines.size());
    const float freeHeight = size.height - 2 * _outline - blockHeight;
    const float top = _vAlign == TextVAlignment::TOP      ? 0
                      : _vAlign == TextVAlignment::CENTER ? freeHeight / 2
                                                          : freeHeight;
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < _lines.size(); ++i) {
        if (_lines[i].empty()) continue;
        const float lw = static_cast<float>(_lineWidths[i]);
        const float dx = _hAlign == TextHAlignment::LEFT     ? 0
                         : _hAlign == TextHAlignment::CENTER ? (inner - lw) / 2
                                                             : inner - lw;
        const int x = margin + _outline + static_cast<int>(std::lround(dx));
        const int y = margin + _outline + static_cast<int>(std::lround(top + _lineHeight * static_cast<float>(i)));
        stamp(TTF_RenderUTF8_Blended(font, _lines[i].c_str(), white), text, w, h, x, y);
        if (_outline > 0) {
            TTF_SetFontOutline(font, _outline);
            stamp(TTF_RenderUTF8_Blended(font, _lines[i].c_str(), white), outline, w, h, x - _outline, y - _outline);
            TTF_SetFontOutline(font, 0);
        }
    }

    // Back to front: shadow, glow, outline, text.
    std::vector<float> canvas(text.size() * 4, 0);
    Mask whole = text;
    for (size_t i = 0; i < outline.size(); ++i) whole[i] = std::max(whole[i], outline[i]);
    if (_shadow) {
        Mask shadow(whole.size(), 0);
        const int sx = static_cast<int>(std::lround(_shadowOffset.x)),
                  sy = -static_cast<int>(std::lround(_shadowOffset.y));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int fx = x - sx, fy = y - sy;
                if (fx >= 0 && fy >= 0 && fx < w && fy < h)
                    shadow[static_cast<size_t>(y) * w + x] = whole[static_cast<size_t>(fy) * w + fx];
            }
        boxBlur(shadow, w, h, _shadowBlur);
        paint(canvas, shadow, _shadowColor);
    }
    if (_glow) {
        Mask glow = whole;
        boxBlur(glow, w, h, glowRadius);
        paint(canvas, glow, _glowColor, 2.5f);
    }
    if (_outline > 0) paint(canvas, outline, _outlineColor);
    paint(canvas, text, _textColor);

    std::vector<uint8_t> rgba(canvas.size());
    for (size_t i = 0; i < canvas.size(); i += 4) {
        float a = canvas[i + 3];
        if (a <= 0) continue;
        for (int c = 0; c < 3; ++c) rgba[i + c] = unitToByte(canvas[i + c] / a);
        rgba[i + 3] = unitToByte(a);
    }
    _texture = Texture2D::createWithPixels(w, h, std::move(rgba));
    _textureArea = Rect(static_cast<float>(-margin), size.height + static_cast<float>(margin) - static_cast<float>(h),
                        static_cast<float>(w), static_cast<float>(h));
}

void Label::draw(Renderer& renderer, const VisitState& state) {
    if (!_texture) return;
    QuadCommand q;
    q.texture = _texture.get();
    q.textureRect = Rect(0, 0, _textureArea.size.width, _textureArea.size.height);
    const AffineTransform& t = state.transform;
    const Rect& a = _textureArea;
    q.vertices[0] = t.apply(Vec2(a.getMinX(), a.getMinY()));
    q.vertices[1] = t.apply(Vec2(a.getMaxX(), a.getMinY()));
    q.vertices[2] = t.apply(Vec2(a.getMaxX(), a.getMaxY()));
    q.vertices[3] = t.apply(Vec2(a.getMinX(), a.getMaxY()));
    q.color = Color4B(state.color, unitToByte(state.opacity));
    q.node = this;
    renderer.drawQuad(q);
}

}  // namespace engine
