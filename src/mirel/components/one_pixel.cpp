/*
 * Converts one frame pixel to design units by inverting the horizontal scale of the
 * design-to-frame transform.
 */
#include "mirel/components/one_pixel.hpp"

#include <cmath>

#include "engine/core/director.hpp"

namespace Mirel::Components {

float onePixel() {
    const float scale = std::fabs(engine::Director::getInstance()->getDesignToFrameTransform().a);
    // A scale of 2 gives 0.5; a scale of 0 falls back to 1 instead of dividing by zero.
    return scale > 0 ? 1 / scale : 1;
}

}  // namespace Mirel::Components
