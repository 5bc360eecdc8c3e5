/*
 * Clips children with a nine-patch picture as the stencil: create gets the frame and its insets
 * from Paper, and setContentSize keeps the shape centred and as large as the node.
 */
#include "mirel/components/helpers/rounded_rectangle.hpp"

#include "mirel/components/paper.hpp"

namespace Mirel::Components::Helpers {

engine::RefPtr<RoundedRectangle> RoundedRectangle::create(const engine::Size& size) {
    engine::RefPtr<RoundedRectangle> r(new RoundedRectangle());
    if (!r->init()) return nullptr;
    engine::Rect insets;
    auto frame = Paper::getRoundedNinePatchFrame(insets);
    r->_shape = frame ? Lirana::NinePatchSprite::createWithSpriteFrame(frame, insets) : nullptr;
    if (!r->_shape) return nullptr;
    r->setStencil(r->_shape);
    r->setAlphaThreshold(ALPHA_THRESHOLD);
    r->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    r->setIgnoreAnchorPointForPosition(false);
    // Has to come after _shape is set, since setContentSize passes over a missing shape and the
    // stencil would then not be fitted.
    r->setContentSize(size);
    return r;
}

void RoundedRectangle::setContentSize(const engine::Size& size) {
    ClippingNode::setContentSize(size);
    if (!_shape) return;
    _shape->setContentSize(size);
    _shape->setPosition(size.width / 2, size.height / 2);
}

}  // namespace Mirel::Components::Helpers
