#pragma once

#include "engine/assets/texture_2d.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

namespace engine {

// A picture inside a texture. `rect` is in texture pixels with the picture's own (upright) size; a
// rotated frame is stored turned 90 degrees clockwise, so it covers rect.size swapped in the texture.
// `offset` moves the trimmed picture from the centre of its original (untrimmed) size, y up.
class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(const RefPtr<Texture2D>& texture, const Rect& rect);
    static RefPtr<SpriteFrame> create(const RefPtr<Texture2D>& texture, const Rect& rect, bool rotated,
                                      const Vec2& offset, const Size& originalSize);

    Texture2D* getTexture() const { return _texture.get(); }
    const RefPtr<Texture2D>& getTextureRef() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    // The pixels the frame covers in its texture, as stored.
    Rect getStoredRect() const {
        return _rotated ? Rect(_rect.origin, Size(_rect.size.height, _rect.size.width)) : _rect;
    }

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
