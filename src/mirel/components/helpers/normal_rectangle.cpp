/*
 * Sets up a clipping node in scissor mode. No stencil is given, so the content size alone decides
 * what shows, and resizing the node resizes the clip.
 */
#include "mirel/components/helpers/normal_rectangle.hpp"

namespace Mirel::Components::Helpers {

engine::RefPtr<NormalRectangle> NormalRectangle::create(const engine::Size& size) {
    engine::RefPtr<NormalRectangle> r(new NormalRectangle());
    if (!r->init()) return nullptr;
    r->setScissorEnabled(true);
    r->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    r->setIgnoreAnchorPointForPosition(false);
    r->setContentSize(size);
    return r;
}

}  // namespace Mirel::Components::Helpers
