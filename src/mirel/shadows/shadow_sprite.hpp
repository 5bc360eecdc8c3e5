#pragma once

#include <string>

#include "engine/assets/sprite_frame.hpp"
#include "engine/scene/sprite_batch_node.hpp"
#include "mirel/common/nine_slices.hpp"

namespace Mirel::Shadow {

// A soft nine-slice picture whose border can be widened or narrowed (its blur radius). The border
// slices lie outside an inner rectangle of the requested size less the radius, so a larger radius
// gives a wider, softer edge round a smaller solid middle. Anchored at its centre.
class ShadowSprite : public engine::SpriteBatchNode {
public:
    using Piece = Common::NineSlices::Piece;

    // `insets` as the toolkit's nine-patch takes them; `radius` is the radius the picture is drawn at.
    // None when the picture cannot be cut or the radius is not positive.
    static engine::RefPtr<ShadowSprite> createWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& frame,
                                                              const engine::Rect& insets, float radius);
    static engine::RefPtr<ShadowSprite> createWithFile(const std::string& file, const engine::Rect& insets,
                                                       float radius);
    static engine::RefPtr<ShadowSprite> createWithSpriteFrameName(const std::string& name, const engine::Rect& insets,
                                                                  float radius);

    virtual float getBlurRadius() const { return _radius; }
    // Nothing happens for the current radius (the slices are not laid out again).
    virtual void setBlurRadius(float radius);
    virtual bool initWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& frame, const engine::Rect& insets,
                                     float radius);
    // The content size becomes `size` less the radius, at least 1 each way.
    void setContentSize(const engine::Size& size) override;

    const engine::Size& getRequestedSize() const { return _requested; }
    engine::Sprite* getPiece(Piece piece) const { return _slices.pieces[piece].get(); }

protected:
    ShadowSprite() = default;

private:
    float blurScale() const { return _radius / _initialRadius; }

    Common::NineSlices _slices;
    float _initialRadius = 1;
    float _radius = 1;
    engine::Size _requested;
};

}  // namespace Mirel::Shadow
