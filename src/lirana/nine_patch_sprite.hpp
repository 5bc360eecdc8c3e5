#pragma once

#include <string>

#include "engine/assets/sprite_frame.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"

namespace Lirana {

// A picture cut into nine pieces by an inset rectangle so that it stretches to any size: the corners
// keep their size, the edges stretch along themselves and the centre both ways. The inset rectangle is
// in the picture's own pixels, y up: x = the left cap's width, y = the bottom cap's height, its size the
// stretchable centre. Trimmed and rotated sheet frames are cut as the untrimmed, upright picture.
// Anchored at its centre; colour and opacity reach the pieces.
class NinePatchSprite : public engine::Node {
public:
    enum Piece { TOP_LEFT, TOP, TOP_RIGHT, LEFT, CENTER, RIGHT, BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT, PIECES };

    // None, with a data error, when the insets do not lie inside the picture or leave no centre.
    static engine::RefPtr<NinePatchSprite> createWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& frame,
                                                                 const engine::Rect& insets);
    static engine::RefPtr<NinePatchSprite> createWithFile(const std::string& file, const engine::Rect& insets);
    static engine::RefPtr<NinePatchSprite> createWithSpriteFrameName(const std::string& name,
                                                                     const engine::Rect& insets);

    // Below the caps' size the stretchable parts shrink to nothing; they never turn over.
    void setContentSize(const engine::Size& size) override;

    const engine::Rect& getInsets() const { return _insets; }
    float getLeft() const { return _left; }
    float getRight() const { return _right; }
    float getTop() const { return _top; }
    float getBottom() const { return _bottom; }
    engine::Sprite* getPiece(Piece piece) const { return _pieces[piece].get(); }

protected:
    NinePatchSprite() = default;
    bool initWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& frame, const engine::Rect& insets,
                             const std::string& source);

private:
    void cutPieces(const engine::SpriteFrame& frame);

    engine::Rect _insets;
    float _left = 0, _right = 0, _top = 0, _bottom = 0;
    engine::RefPtr<engine::Sprite> _pieces[PIECES];
};

}  // namespace Lirana
