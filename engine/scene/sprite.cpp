/*
 * Turns a texture, a part of one or a sprite frame into a single textured quad per draw. The
 * factories build a node, run one of the init methods on it and hand back null when the init
 * reports failure. The rectangle changes only in the three-argument setTextureRect, which sets the
 * content size and then derives the offset that draw reads. Code that brings a new trim offset
 * therefore stores it before making that call.
 */
#include "engine/scene/sprite.hpp"

#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"

namespace engine {

Sprite::Sprite() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

RefPtr<Sprite> Sprite::create() {
    RefPtr<Sprite> s(new Sprite());
    return s->init() ? s : nullptr;
}

RefPtr<Sprite> Sprite::create(const std::string& fileName) {
    auto texture = TextureCache::getInstance().addImage(fileName);
    if (!texture) return nullptr;
    return createWithTexture(texture);
}

RefPtr<Sprite> Sprite::create(const std::string& fileName, const Rect& rect) {
    auto texture = TextureCache::getInstance().addImage(fileName);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect);
}

RefPtr<Sprite> Sprite::createWithTexture(const RefPtr<Texture2D>& texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

// Unlike the overload above, this accepts a null texture, since initWithTexture does not check it;
// the sprite then has a rectangle but no picture.
RefPtr<Sprite> Sprite::createWithTexture(const RefPtr<Texture2D>& texture, const Rect& rect, bool rotated) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithTexture(texture, rect, rotated) ? s : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithSpriteFrame(frame) ? s : nullptr;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    auto frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        logf(LogLevel::ERROR, "sprite: no sprite frame named '%s'", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

// A bare sprite gets an empty rectangle, so draw skips it until a texture, frame or rectangle is
// set.
bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithTexture(const RefPtr<Texture2D>& texture, const Rect& rect, bool rotated) {
    _texture = texture;
    _frame = nullptr;
    // Cleared before setTextureRect, because updateOffset reads it and an offset from an earlier
    // frame would shift the picture.
    _frameOffset = Vec2::ZERO;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(const RefPtr<Texture2D>& texture) {
    _texture = texture;
    // The frame no longer describes what is shown, so getSpriteFrame has to build one from the
    // current fields.
    _frame = nullptr;
    if (texture && _rect.size == Size::ZERO) setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

void Sprite::setTexture(const std::string& fileName) {
    if (auto texture = TextureCache::getInstance().addImage(fileName)) setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rectRotated = rotated;
    // The content size has to be set first, as updateOffset centres the rectangle in it.
    setContentSize(untrimmedSize);
    updateOffset();
}

void Sprite::updateOffset() {
    // The drawn rectangle is centred in the content, moved by the trim offset (mirrored with the sprite).
    const Size& content = getContentSize();
    // With content 100x80, a rectangle of 60x40 and trim offset (5, -3), the corner lands at (25,
    // 17). Flipped in x, the offset counts as -5 and the corner moves to (15, 17).
    Vec2 offset(_flipX ? -_frameOffset.x : _frameOffset.x, _flipY ? -_frameOffset.y : _frameOffset.y);
    _offsetPosition =
        Vec2((content.width - _rect.size.width) / 2 + offset.x, (content.height - _rect.size.height) / 2 + offset.y);
}

void Sprite::setSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    if (!frame) return;
    _frame = frame;
    _texture = frame->getTextureRef();
    _frameOffset = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    auto frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        logf(LogLevel::ERROR, "sprite: no sprite frame named '%s'", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

RefPtr<SpriteFrame> Sprite::getSpriteFrame() const {
    if (_frame) return _frame;
    // No frame is stored, so each call builds a new one; the content size stands in for the
    // untrimmed size.
    return SpriteFrame::create(_texture, _rect, _rectRotated, _frameOffset, getContentSize());
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame) return false;
    if (frame == _frame.get()) return true;
    // A different frame object still counts as displayed if it shows the same rectangle of the
    // same texture; rotation and trim offset are not compared.
    return frame->getTexture() == _texture.get() && frame->getRect() == _rect;
}

void Sprite::setFlippedX(bool flipped) {
    if (_flipX == flipped) return;
    _flipX = flipped;
    updateOffset();
}

void Sprite::setFlippedY(bool flipped) {
    if (_flipY == flipped) return;
    _flipY = flipped;
    updateOffset();
}

void Sprite::draw(Renderer& renderer, const VisitState& state) {
    if (_rect.size.width <= 0 || _rect.size.height <= 0) return;
    QuadCommand q;
    q.texture = _texture.get();
    // _rect holds the upright size, while a rotated picture lies on its side in the sheet: an
    // upright 30x50 is read from a 50x30 area. The vertices below keep the upright size.
    q.textureRect = _rectRotated ? Rect(_rect.origin, Size(_rect.size.height, _rect.size.width)) : _rect;
    q.rotated = _rectRotated;
    q.flipX = _flipX;
    q.flipY = _flipY;
    const float x0 = _offsetPosition.x, y0 = _offsetPosition.y;
    const float x1 = x0 + _rect.size.width, y1 = y0 + _rect.size.height;
    const AffineTransform& t = state.transform;
    // Corners run bottom-left, bottom-right, top-right, top-left, each taken from node space
    // through the visit's transform.
    q.vertices[0] = t.apply(Vec2(x0, y0));
    q.vertices[1] = t.apply(Vec2(x1, y0));
    q.vertices[2] = t.apply(Vec2(x1, y1));
    q.vertices[3] = t.apply(Vec2(x0, y1));
    q.color = Color4B(state.color, unitToByte(state.opacity));
    q.blend = _blend;
    q.node = this;
    renderer.drawQuad(q);
}

}  // namespace engine
