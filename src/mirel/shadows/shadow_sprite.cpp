/*
 * Lays out a picture cut into nine pieces so that its soft border can change width without a new
 * texture. The requested size less the blur radius gives an inner rectangle; the border pieces are
 * fixed to its edge and grow outwards, scaled by the current radius over the initial one. Both
 * setContentSize and setBlurRadius lead to the same layout, which starts from the stored requested
 * size.
 */
#include "mirel/shadows/shadow_sprite.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/sprite_frame_cache.hpp"
#include "lirana/frame_lookup.hpp"

namespace Mirel::Shadow {

using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using Slices = Common::NineSlices;

RefPtr<ShadowSprite> ShadowSprite::createWithSpriteFrame(const RefPtr<engine::SpriteFrame>& frame,
                                                         const engine::Rect& insets, float radius) {
    RefPtr<ShadowSprite> s(new ShadowSprite());
    return s->initWithSpriteFrame(frame, insets, radius) ? s : nullptr;
}

RefPtr<ShadowSprite> ShadowSprite::createWithFile(const std::string& file, const engine::Rect& insets, float radius) {
    auto frame = Lirana::FrameLookup::fromFile(file);
    return frame ? createWithSpriteFrame(frame, insets, radius) : nullptr;
}

RefPtr<ShadowSprite> ShadowSprite::createWithSpriteFrameName(const std::string& name, const engine::Rect& insets,
                                                             float radius) {
    auto frame = Lirana::FrameLookup::fromName(name);
    return frame ? createWithSpriteFrame(frame, insets, radius) : nullptr;
}

bool ShadowSprite::initWithSpriteFrame(const RefPtr<engine::SpriteFrame>& frame, const engine::Rect& insets,
                                       float radius) {
    // The radius divides every later one.
    if (!frame || !(radius > 0) || !std::isfinite(radius) || !init()) return false;
    // The pieces must exist before the loop below and before the first layout, which returns early
    // without them.
    if (!_slices.cut(frame, insets, "shadow picture")) return false;
    setTexture(frame->getTextureRef());
    // Each slice grows away from the centre.
    static const Vec2 anchors[Slices::PIECES] = {{1, 0},    {0.5f, 0}, {0, 0},    {1, 0.5f}, {0.5f, 0.5f},
                                                 {0, 0.5f}, {1, 1},    {0.5f, 1}, {0, 1}};
    for (int i = 0; i < Slices::PIECES; ++i) {
        _slices.pieces[i]->setAnchorPoint(anchors[i]);
        addChild(_slices.pieces[i]);
    }
    // Set before the first layout, which uses both; being equal, they give a border scale of 1, so
    // the corners need no scaling yet.
    _initialRadius = _radius = radius;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    setContentSize(frame->getRect().size);
    return true;
}

void ShadowSprite::setContentSize(const Size& size) {
    // Kept whole because setBlurRadius lays out from it again. Starting from the reduced content
    // size would take the radius off once more at each change.
    _requested = size;
    // A request of 100 by 60 at radius 10 gives 90 by 50. When the radius reaches or passes a
    // side, that side becomes 1, so the middle never collapses or flips.
    const float w = size.width - _radius > 0 ? size.width - _radius : 1;
    const float h = size.height - _radius > 0 ? size.height - _radius : 1;
    SpriteBatchNode::setContentSize(Size(w, h));
    if (!_slices.pieces[Slices::CENTER]) return;  // before the slices are cut
    // In piece order, top row first, with y running upwards. Together with the anchors this keeps
    // the border outside the inner rectangle.
    const Vec2 places[Slices::PIECES] = {{0, h},     {w / 2, h}, {w, h},     {0, h / 2}, {w / 2, h / 2},
                                         {w, h / 2}, {0, 0},     {w / 2, 0}, {w, 0}};
    for (int i = 0; i < Slices::PIECES; ++i) _slices.pieces[i]->setPosition(places[i]);
    // The border keeps its blur scale across; the middle slices stretch over the inner rectangle.
    const float k = blurScale(), sx = w / _slices.centerWidth, sy = h / _slices.centerHeight;
    _slices.pieces[Slices::TOP]->setScale(sx, k);
    _slices.pieces[Slices::BOTTOM]->setScale(sx, k);
    _slices.pieces[Slices::LEFT]->setScale(k, sy);
    _slices.pieces[Slices::RIGHT]->setScale(k, sy);
    _slices.pieces[Slices::CENTER]->setScale(sx, sy);
}

void ShadowSprite::setBlurRadius(float radius) {
    // Comes before the clamp, which would turn a NaN into 0 and let infinity through; the old
    // radius stays instead.
    if (!std::isfinite(radius)) return;
    radius = std::max(0.0f, radius);  // a negative one would turn the border inside out
    if (radius == _radius || !_slices.pieces[Slices::CENTER]) return;
    _radius = radius;
    const float k = blurScale();
    // Just the corners are scaled here, as they depend on the radius alone. The other pieces also
    // depend on the inner rectangle, which setContentSize works out again from the new radius.
    for (auto piece : {Slices::TOP_LEFT, Slices::TOP_RIGHT, Slices::BOTTOM_LEFT, Slices::BOTTOM_RIGHT})
        _slices.pieces[piece]->setScale(k);
    setContentSize(_requested);
}

}  // namespace Mirel::Shadow
