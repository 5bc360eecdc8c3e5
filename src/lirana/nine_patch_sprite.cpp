/*
 * Draws a picture at changing sizes by cutting it into nine child sprites that are placed and
 * stretched separately. The factories obtain a frame and call initWithSpriteFrame, which checks
 * the insets, derives the widths of the four caps, has cutPieces make the children and then sets
 * the size. Each later setContentSize lays the pieces out again: corners keep their scale, edges
 * stretch along one axis and the centre along both. Piece i sits in column i % 3 and row i / 3,
 * with the top row first though y runs up.
 */
#include "lirana/nine_patch_sprite.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_error.hpp"
#include "lirana/frame_lookup.hpp"

namespace Lirana {

using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::SpriteFrame;
using engine::Vec2;

namespace {

// Why the insets cannot cut the picture; empty when they can.
std::string checkInsets(const Rect& insets, const Size& picture) {
    const float values[] = {insets.origin.x, insets.origin.y, insets.size.width, insets.size.height};
    // This test comes first because comparisons with NaN are false, so a NaN would pass the range
    // checks below.
    if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }))
        return "the insets are not numbers";
    // setContentSize divides by the centre's width and height, so neither may be 0. A cap may be:
    // in a picture 30 wide, x 10 with width 20 passes and leaves no right cap.
    if (insets.size.width <= 0 || insets.size.height <= 0) return "the stretchable centre has no width or height";
    if (insets.origin.x < 0 || insets.origin.y < 0 || insets.getMaxX() > picture.width ||
        insets.getMaxY() > picture.height)
        return "the insets reach outside the picture";
    return {};
}

// The part of the untrimmed, upright picture `piece` (y up) that the frame's stored pixels cover, as a
// frame of its own whose original size is the piece.
RefPtr<SpriteFrame> cutPiece(const SpriteFrame& frame, const Rect& piece) {
    const Size whole = frame.getOriginalSize();
    const Rect& stored = frame.getRect();
    // Where the trimmed pixels lie in the untrimmed picture.
    const float ox = (whole.width - stored.size.width) / 2 + frame.getOffset().x;
    // The offset runs from the middle of the untrimmed picture to the middle of the stored part. A
    // height of 100 with 60 stored and an offset of 5 gives oy = 20 + 5 = 25, so the pixels span
    // 25 to 85.
    const float oy = (whole.height - stored.size.height) / 2 + frame.getOffset().y;
    const float x0 = std::max(piece.getMinX(), ox), x1 = std::min(piece.getMaxX(), ox + stored.size.width);
    const float y0 = std::max(piece.getMinY(), oy), y1 = std::min(piece.getMaxY(), oy + stored.size.height);
    // A piece that lies wholly in the trimmed margin would get a negative extent; it is held at 0,
    // and the piece becomes an empty frame that still has its full original size.
    const float w = std::max(0.0f, x1 - x0), h = std::max(0.0f, y1 - y0);
    Vec2 origin = stored.origin;
    // In the upright case the cut is measured down from the top of the stored pixels: if they end
    // at 85 and the piece at 65, it starts 20 rows lower in the texture.
    if (w > 0 && h > 0) {
        // Texture rows run downward; a rotated frame is stored turned clockwise (upright up is texture x).
        origin = frame.isRotated()
                     ? Vec2(stored.origin.x + (y0 - oy), stored.origin.y + (x0 - ox))
                     : Vec2(stored.origin.x + (x0 - ox), stored.origin.y + (oy + stored.size.height - y1));
    }
    // Centre to centre again, now within the piece. For a piece from 20 to 60 whose pixels begin
    // at 25, h is 35 and the y offset is 5 - 2.5 = 2.5.
    const Vec2 offset(x0 - piece.getMinX() - (piece.size.width - w) / 2,
                      y0 - piece.getMinY() - (piece.size.height - h) / 2);
    return SpriteFrame::create(frame.getTextureRef(), Rect(origin, Size(w, h)), frame.isRotated(),
                               w > 0 && h > 0 ? offset : Vec2::ZERO, piece.size);
}

}  // namespace

RefPtr<NinePatchSprite> NinePatchSprite::createWithSpriteFrame(const RefPtr<SpriteFrame>& frame, const Rect& insets) {
    RefPtr<NinePatchSprite> sprite(new NinePatchSprite());
    // A bare frame brings no file or frame name, so a fixed label is what an error about its
    // insets will show.
    return sprite->initWithSpriteFrame(frame, insets, "(sprite frame)") ? sprite : nullptr;
}

RefPtr<NinePatchSprite> NinePatchSprite::createWithFile(const std::string& file, const Rect& insets) {
    RefPtr<SpriteFrame> frame = FrameLookup::fromFile(file);
    if (!frame) return nullptr;
    RefPtr<NinePatchSprite> sprite(new NinePatchSprite());
    return sprite->initWithSpriteFrame(frame, insets, file) ? sprite : nullptr;
}

RefPtr<NinePatchSprite> NinePatchSprite::createWithSpriteFrameName(const std::string& name, const Rect& insets) {
    RefPtr<SpriteFrame> frame = FrameLookup::fromName(name);
    if (!frame) return nullptr;
    RefPtr<NinePatchSprite> sprite(new NinePatchSprite());
    return sprite->initWithSpriteFrame(frame, insets, name) ? sprite : nullptr;
}

bool NinePatchSprite::initWithSpriteFrame(const RefPtr<SpriteFrame>& frame, const Rect& insets,
                                          const std::string& source) {
    // createWithSpriteFrame passes its frame on untested, so null is caught here.
    if (!frame || !init()) return false;
    // The insets refer to the untrimmed picture, so trimming in a sheet does not shift them.
    const Size picture = frame->getOriginalSize();
    if (std::string why = checkInsets(insets, picture); !why.empty()) {
        reportDataError(source, "insets", why);
        return false;
    }
    _insets = insets;
    _left = insets.origin.x;
    _bottom = insets.origin.y;
    // What the left cap and the centre leave over: a picture 100 wide with x 20 and width 50 has a
    // right cap of 30. checkInsets keeps this from going below 0.
    _right = picture.width - insets.size.width - _left;
    _top = picture.height - insets.size.height - _bottom;
    cutPieces(*frame);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Must follow cutPieces, because without pieces setContentSize sets the node's size and lays
    // out nothing.
    setContentSize(picture);
    return true;
}

void NinePatchSprite::cutPieces(const SpriteFrame& frame) {
    const float cw = _insets.size.width, ch = _insets.size.height;
    const float columns[3][2] = {{0, _left}, {_left, cw}, {_left + cw, _right}};
    const float rows[3][2] = {{_bottom + ch, _top}, {_bottom, ch}, {0, _bottom}};  // top row first, y up
    // Each anchor matches the entry of the same index in the positions of setContentSize: a corner
    // piece is held by its outer corner and placed on that corner of the sprite. The two tables
    // must keep the same order.
    const Vec2 anchors[PIECES] = {{0, 1},    {0.5f, 1}, {1, 1},    {0, 0.5f}, {0.5f, 0.5f},
                                  {1, 0.5f}, {0, 0},    {0.5f, 0}, {1, 0}};
    for (int i = 0; i < PIECES; ++i) {
        const auto& column = columns[i % 3];
        const auto& row = rows[i / 3];
        RefPtr<SpriteFrame> piece = cutPiece(frame, Rect(column[0], row[0], column[1], row[1]));
        if (_pieces[i]) _pieces[i]->removeFromParent();
        // An empty sprite fills the place if there is no frame, since setContentSize uses all nine
        // without testing them.
        _pieces[i] = piece ? engine::Sprite::createWithSpriteFrame(piece) : engine::Sprite::create();
        _pieces[i]->setAnchorPoint(anchors[i]);
        addChild(_pieces[i]);
    }
}

void NinePatchSprite::setContentSize(const Size& requested) {
    // NaN, infinite and negative lengths become 0, so the scales below stay finite.
    auto sane = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    const float w = sane(requested.width), h = sane(requested.height);
    Node::setContentSize(Size(w, h));
    // cutPieces makes the pieces in one go, so the centre answers for all of them.
    if (!_pieces[CENTER]) return;
    // If the caps alone are wider than the sprite, the span is 0 and the middle column is scaled
    // away, while the corners keep their size.
    const float spanX = std::max(0.0f, w - _left - _right), spanY = std::max(0.0f, h - _top - _bottom);
    // With caps of 20 and 30, a centre of 50 and a width of 200, spanX is 150 and sx is 3; midX
    // below is then 20 + 75 = 95.
    const float sx = spanX / _insets.size.width, sy = spanY / _insets.size.height;
    // The stretched parts sit between the caps, which need not be equal.
    const float midX = _left + spanX / 2, midY = _bottom + spanY / 2;
    const Vec2 positions[PIECES] = {{0, h},    {midX, h}, {w, h},    {0, midY}, {midX, midY},
                                    {w, midY}, {0, 0},    {midX, 0}, {w, 0}};
    for (int i = 0; i < PIECES; ++i) {
        _pieces[i]->setPosition(positions[i]);
        // Pieces 1 and 7 stretch across, 3 and 5 upward, 4 both ways, and the corners 0, 2, 6 and
        // 8 not at all.
        const bool stretchX = i % 3 == 1, stretchY = i / 3 == 1;
        _pieces[i]->setScale(stretchX ? sx : 1.0f, stretchY ? sy : 1.0f);
    }
}

}  // namespace Lirana
