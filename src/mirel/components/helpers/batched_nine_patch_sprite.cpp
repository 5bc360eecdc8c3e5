/*
 * Assembles a resizable picture from the nine sprites that NineSlices cuts. The factories find a
 * frame and pass it to initWithSpriteFrame, which cuts it, adds the pieces as children and sets
 * the first size. From then on each setContentSize call places and scales the pieces again,
 * working from the margins stored by the cut and not from the previous layout, so repeated
 * resizing adds up no error.
 */
#include "mirel/components/helpers/batched_nine_patch_sprite.hpp"

#include <algorithm>

#include "lirana/frame_lookup.hpp"

namespace Mirel::Components::Helpers {

using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using Slices = Common::NineSlices;

RefPtr<BatchedNinePatchSprite> BatchedNinePatchSprite::createWithSpriteFrame(const RefPtr<engine::SpriteFrame>& frame,
                                                                             const engine::Rect& insets) {
    RefPtr<BatchedNinePatchSprite> s(new BatchedNinePatchSprite());
    return s->initWithSpriteFrame(frame, insets) ? s : nullptr;
}

RefPtr<BatchedNinePatchSprite> BatchedNinePatchSprite::createWithFile(const std::string& file,
                                                                      const engine::Rect& insets) {
    auto frame = Lirana::FrameLookup::fromFile(file);
    return frame ? createWithSpriteFrame(frame, insets) : nullptr;
}

RefPtr<BatchedNinePatchSprite> BatchedNinePatchSprite::createWithSpriteFrameName(const std::string& name,
                                                                                 const engine::Rect& insets) {
    auto frame = Lirana::FrameLookup::fromName(name);
    return frame ? createWithSpriteFrame(frame, insets) : nullptr;
}

bool BatchedNinePatchSprite::initWithSpriteFrame(const RefPtr<engine::SpriteFrame>& frame, const engine::Rect& insets) {
    if (!frame || !init() || !_slices.cut(frame, insets, "nine-patch picture")) return false;
    setTexture(frame->getTextureRef());
    for (auto& piece : _slices.pieces) {
        // setContentSize places each piece by its lower left corner, which relies on this anchor.
        piece->setAnchorPoint(Vec2(0, 0));
        addChild(piece);
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    // Has to follow the cut, because this call does the first layout. At the frame's own size the
    // scales all come out as 1.
    setContentSize(frame->getRect().size);
    return true;
}

void BatchedNinePatchSprite::setContentSize(const Size& size) {
    SpriteBatchNode::setContentSize(size);
    // Before the cut there are no pieces to lay out, so only the base class gets the size.
    if (!_slices.pieces[Slices::CENTER]) return;
    const float l = _slices.left, r = _slices.right, b = _slices.bottom, t = _slices.top;
    // With left 20, right 30 and a centre cut 50 wide, a width of 200 gives cw = 150, a scale of 3
    // and columns at 0, 20 and 170. A width of 40 gives cw = 0, and the right column still covers
    // 20 to 50, past the size asked for.
    const float cw = std::max(0.0f, size.width - l - r), ch = std::max(0.0f, size.height - b - t);
    const float xs[] = {0, l, l + cw}, ys[] = {b + ch, b, 0};  // rows top, middle, bottom
    // The cut refuses a centre without width or height, so these divisions never meet a zero.
    const float sx[] = {1, cw / _slices.centerWidth, 1}, sy[] = {1, ch / _slices.centerHeight, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            engine::Sprite* piece = _slices.pieces[static_cast<size_t>(row * 3 + col)].get();
            piece->setPosition(xs[col], ys[row]);
            piece->setScale(sx[col], sy[row]);
        }
}

}  // namespace Mirel::Components::Helpers
