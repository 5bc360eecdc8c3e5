#pragma once

#include "engine/scene/clipping_node.hpp"

namespace Mirel::Components::Helpers {

// Clips its children to its own rectangle (in world space, with every ancestor's scale) by the
// scissor test. Anchored at its middle.
class NormalRectangle : public engine::ClippingNode {
public:
    static engine::RefPtr<NormalRectangle> create(const engine::Size& size);

protected:
    NormalRectangle() = default;
};

}  // namespace Mirel::Components::Helpers
