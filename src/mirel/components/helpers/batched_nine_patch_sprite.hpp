#pragma once

#include <string>

#include "engine/scene/sprite_batch_node.hpp"
#include "mirel/common/nine_slices.hpp"

namespace Mirel::Components::Helpers {

// A nine-slice picture drawn as one batch of nine sprites of one frame: the corners keep their size, the
// edges stretch along themselves, the centre both ways. Anchored at its middle.
class BatchedNinePatchSprite : public engine::SpriteBatchNode {
public:
    using Piece = Common::NineSlices::Piece;

    // None when the picture is missing or the insets cannot cut it.
    static engine::RefPtr<BatchedNinePatchSprite> createWithSpriteFrame(
        const engine::RefPtr<engine::SpriteFrame>& frame, const engine::Rect& insets);
    static engine::RefPtr<BatchedNinePatchSprite> createWithFile(const std::string& file, const engine::Rect& insets);
    static engine::RefPtr<BatchedNinePatchSprite> createWithSpriteFrameName(const std::string& name,
                                                                            const engine::Rect& insets);

    // Below the corners' size the stretching parts shrink to nothing.
    void setContentSize(const engine::Size& size) override;
    engine::Sprite* getPiece(Piece piece) const { return _slices.pieces[piece].get(); }

protected:
    BatchedNinePatchSprite() = default;
    bool initWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& frame, const engine::Rect& insets);

private:
    Common::NineSlices _slices;
};

}  // namespace Mirel::Components::Helpers
