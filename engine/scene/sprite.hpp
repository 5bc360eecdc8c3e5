#pragma once

#include <string>

#include "engine/assets/sprite_frame.hpp"
#include "engine/assets/texture_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/node.hpp"

namespace engine {

// A textured rectangle: a whole texture, a part of one, or a sprite frame (trimmed or rotated in its sheet).
// Without a texture it is a rectangle of its colour. Anchored at its centre.
class Sprite : public Node {
public:
    static RefPtr<Sprite> create();
    // The whole picture, through the texture cache. Empty when it cannot be loaded.
    static RefPtr<Sprite> create(const std::string& fileName);
    static RefPtr<Sprite> create(const std::string& fileName, const Rect& rect);
    static RefPtr<Sprite> createWithTexture(const RefPtr<Texture2D>& texture);
    static RefPtr<Sprite> createWithTexture(const RefPtr<Texture2D>& texture, const Rect& rect, bool rotated = false);
    static RefPtr<Sprite> createWithSpriteFrame(const RefPtr<SpriteFrame>& frame);
    // From the sprite frame cache; empty (and logged) when no frame has that name.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(const RefPtr<Texture2D>& texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(const RefPtr<SpriteFrame>& frame);

    // Keeps the rectangle unless there was none; then it covers the whole texture.
    void setTexture(const RefPtr<Texture2D>& texture);
    void setTexture(const std::string& fileName);
    Texture2D* getTexture() const { return _texture.get(); }

    // `rect` in texture pixels with the picture's upright size; `untrimmedSize` becomes the content size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    void setSpriteFrame(const RefPtr<SpriteFrame>& frame);
    void setSpriteFrame(const std::string& name);
    // The frame last set, or one describing the current texture and rectangle.
    RefPtr<SpriteFrame> getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flipX; }
    bool isFlippedY() const { return _flipY; }

    void setBlendMode(BlendMode mode) { _blend = mode; }
    BlendMode getBlendMode() const { return _blend; }

    // Where the drawn rectangle sits inside the content, for trimmed frames.
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    void draw(Renderer& renderer, const VisitState& state) override;

protected:
    Sprite();

private:
    void updateOffset();

    RefPtr<Texture2D> _texture;
    RefPtr<SpriteFrame> _frame;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _frameOffset;  // trim offset from the centre, unflipped
    Vec2 _offsetPosition;
    bool _flipX = false, _flipY = false;
    BlendMode _blend = BlendMode::ALPHA;
};

}  // namespace engine
