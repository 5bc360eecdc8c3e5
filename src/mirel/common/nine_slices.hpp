#pragma once

#include <array>

#include "engine/assets/sprite_frame.hpp"
#include "engine/scene/sprite.hpp"

namespace Mirel::Common {

// A frame cut into nine sprites by an insets rectangle (x = left column width, y = bottom row height,
// its size the stretchable centre; in the frame's pixels, y up).
struct NineSlices {
    enum Piece { TOP_LEFT, TOP, TOP_RIGHT, LEFT, CENTER, RIGHT, BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT, PIECES };

    std::array<engine::RefPtr<engine::Sprite>, PIECES> pieces;
    float left = 0, bottom = 0, centerWidth = 0, centerHeight = 0, right = 0, top = 0;

    // False, with a log line naming `source`, when the frame is rotated in its sheet or the insets do
    // not lie inside it with a centre of some size: content must not hand us a picture we would cut wrong.
    bool cut(const engine::RefPtr<engine::SpriteFrame>& frame, const engine::Rect& insets, const char* source);
};

}  // namespace Mirel::Common
