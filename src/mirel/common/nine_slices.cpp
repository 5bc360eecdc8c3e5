/*
 * Cuts a sprite frame into nine sprites that share its texture. The frame and insets are checked
 * before anything is stored, so a refused cut leaves the struct as it was. The pieces are then
 * made row by row from the top, which matches the order of the Piece enum and lets callers index
 * the array by it.
 */
#include "mirel/common/nine_slices.hpp"

#include <cmath>

#include "engine/base/log.hpp"

namespace Mirel::Common {

using engine::Rect;

namespace {

const char* whyNotCut(const engine::SpriteFrame& frame, const Rect& insets) {
    if (frame.isRotated()) return "the picture is rotated in its sheet";
    const Rect& r = frame.getRect();
    const float values[] = {insets.origin.x, insets.origin.y, insets.size.width, insets.size.height};
    // Comparisons with NaN are false, so it would slip through the range checks below if it were
    // not caught first.
    for (float v : values)
        if (!std::isfinite(v)) return "the insets are not numbers";
    if (insets.size.width <= 0 || insets.size.height <= 0) return "the centre has no width or height";
    // Margins of zero pass: an inset that starts at x 0 simply gives a left column without width.
    if (insets.origin.x < 0 || insets.origin.y < 0 || insets.getMaxX() > r.size.width ||
        insets.getMaxY() > r.size.height)
        return "the insets reach outside the picture";
    return nullptr;
}

}  // namespace

bool NineSlices::cut(const engine::RefPtr<engine::SpriteFrame>& frame, const Rect& insets, const char* source) {
    if (!frame) return false;
    if (const char* why = whyNotCut(*frame, insets)) {
        engine::logf(engine::LogLevel::WARNING, "mirel: cannot cut '%s' in nine: %s", source, why);
        return false;
    }
    const Rect& r = frame->getRect();
    left = insets.origin.x;
    bottom = insets.origin.y;
    centerWidth = insets.size.width;
    centerHeight = insets.size.height;
    right = r.size.width - left - centerWidth;
    top = r.size.height - bottom - centerHeight;
    // Texture rows run downward: the top row comes first.
    const float xs[] = {r.origin.x, r.origin.x + left, r.origin.x + left + centerWidth};
    const float ws[] = {left, centerWidth, right};
    // Example: a 100 x 60 frame at (10, 20) with insets at (20, 10) of size 50 x 30 has right 30
    // and top 20. The columns start at 10, 30 and 80, the rows at 20, 40 and 70.
    const float ys[] = {r.origin.y, r.origin.y + top, r.origin.y + top + centerHeight};
    const float hs[] = {top, centerHeight, bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            auto piece =
                engine::Sprite::createWithTexture(frame->getTextureRef(), Rect(xs[col], ys[row], ws[col], hs[row]));
            if (!piece) return false;
            pieces[static_cast<size_t>(row * 3 + col)] = piece;
        }
    return true;
}

}  // namespace Mirel::Common
