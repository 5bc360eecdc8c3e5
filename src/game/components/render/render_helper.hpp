#pragma once

#include "data/data_value.hpp"
#include "engine/scene/node.hpp"

// Display nodes from node descriptions: a container of nested descriptions ("node"), a particle emitter
// ("particle"), a tiled strip ("image" with "tiled") or one image sprite ("image"), placed and turned
// as the description says, running its "action".
class RenderHelper {
public:
    // At the top level the instance's "render_" + key wins over the description's key for the
    // overridable keys; nested descriptions read only their own keys. The instance's "width" and
    // "height" (48 by default) size anchors and tiled lengths at every level. Never none: content
    // that cannot be shown gives an empty sprite or node (logged).
    static engine::RefPtr<engine::Node> createNode(const DataMap& description, const DataMap* instance, bool topLevel);
};
