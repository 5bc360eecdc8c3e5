#pragma once

#include <string>
#include <vector>

#include "engine/assets/texture_2d.hpp"
#include "engine/scene/node.hpp"

namespace engine {

enum class TextHAlignment : uint8_t { LEFT, CENTER, RIGHT };
enum class TextVAlignment : uint8_t { TOP, CENTER, BOTTOM };

// Text in a TrueType font, laid out in lines (explicit breaks and, with a width, word wrap), aligned in
// its box, with optional shadow, outline and glow. Its content size comes from the font's real metrics:
// the text block (or the given dimensions) plus the outline on each side. Anchored at its centre.
class Label : public Node {
public:
    // `dimensions` of zero size the box to the text; a width alone wraps at it.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setTTFConfig(const std::string& fontFile, float fontSize);
    const std::string& getFontFile() const { return _fontFile; }
    float getFontSize() const { return _fontSize; }

    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    void setDimensions(float width, float height);
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setMaxLineWidth(float width) { setWidth(width); }
    const Size& getDimensions() const { return _dimensions; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, _vAlign); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(_hAlign, v); }
    TextHAlignment getHorizontalAlignment() const { return _hAlign; }
    TextVAlignment getVerticalAlignment() const { return _vAlign; }

    // Offset in design units (y up); a small blur radius softens it.
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    // A width of zero or less keeps the colour for later but draws no outline.
    void enableOutline(const Color4B& color, int width = -1);
    void enableGlow(const Color4B& color);
    void disableEffect();
    bool isShadowEnabled() const { return _shadow; }
    int getOutlineSize() const { return _outline; }

    // The laid-out lines, after wrapping.
    const std::vector<std::string>& getLines() const { return _lines; }
    float getLineHeight() const { return _lineHeight; }
    // The texture holding the drawn text and its effects; null for empty text.
    Texture2D* getTexture() const { return _texture.get(); }

    void draw(Renderer& renderer, const VisitState& state) override;

protected:
    Label();

private:
    void rebuild();
    void layout(void* font);
    void render(void* font);

    std::string _text;
    std::string _fontFile;
    float _fontSize = 12;
    Color4B _textColor = Color4B::WHITE;
    Size _dimensions;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;

    bool _shadow = false;
    Color4B _shadowColor;
    Vec2 _shadowOffset;
    int _shadowBlur = 0;
    int _outline = 0;
    Color4B _outlineColor = Color4B::BLACK;
    bool _glow = false;
    Color4B _glowColor;

    std::vector<std::string> _lines;
    std::vector<int> _lineWidths;
    float _lineHeight = 0;
    RefPtr<Texture2D> _texture;
    Rect _textureArea;  // where the texture lies in node space (it may reach past the content for effects)
};

}  // namespace engine
