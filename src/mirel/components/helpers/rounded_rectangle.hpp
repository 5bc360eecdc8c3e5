#pragma once

#include "engine/scene/clipping_node.hpp"
#include "lirana/nine_patch_sprite.hpp"

namespace Mirel::Components::Helpers {

// Clips its children to the rounded card's shape at its own size. Anchored at its middle.
class RoundedRectangle : public engine::ClippingNode {
public:
    static constexpr float ALPHA_THRESHOLD = 0.2f;

    // None when the card picture is missing.
    static engine::RefPtr<RoundedRectangle> create(const engine::Size& size);
    void setContentSize(const engine::Size& size) override;

    Lirana::NinePatchSprite* getShape() const { return _shape.get(); }

protected:
    RoundedRectangle() = default;

private:
    engine::RefPtr<Lirana::NinePatchSprite> _shape;
};

}  // namespace Mirel::Components::Helpers
