/*
 * Builds sprite frames from a texture and a rectangle, returning null for a missing texture, a
 * non-finite number or a negative rectangle size; the short form stands for an upright, untrimmed
 * frame.
 */
#include "engine/assets/sprite_frame.hpp"

#include <cmath>

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(const RefPtr<Texture2D>& texture, const Rect& rect) {
    return create(texture, rect, false, Vec2::ZERO, rect.size);
}

RefPtr<SpriteFrame> SpriteFrame::create(const RefPtr<Texture2D>& texture, const Rect& rect, bool rotated,
                                        const Vec2& offset, const Size& originalSize) {
    auto finite = [](float v) { return std::isfinite(v); };
    if (!texture || !finite(rect.origin.x) || !finite(rect.origin.y) || !finite(rect.size.width) ||
        !finite(rect.size.height) || rect.size.width < 0 || rect.size.height < 0 || !finite(offset.x) ||
        !finite(offset.y) || !finite(originalSize.width) || !finite(originalSize.height))
        return nullptr;
    RefPtr<SpriteFrame> f(new SpriteFrame());
    f->_texture = texture;
    f->_rect = rect;
    f->_rotated = rotated;
    f->_offset = offset;
    // An original size with a side of zero or less counts as not given, so 0 x 40 with a 30 x 20
    // rect becomes 30 x 20.
    f->_originalSize = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return f;
}

}  // namespace engine
