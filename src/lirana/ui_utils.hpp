#pragma once

#include "engine/base/color.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"

namespace Lirana {

// Layout and colour helpers of the interface.
class UIUtils {
public:
    // Sizes the node to hold its children's bounding boxes (and its own origin) with a margin on each
    // side, and moves the children so that the box starts at the margin.
    static void calculateContentNodeSize(engine::Node* node, float marginX, float marginY);
    // An untextured sprite of the size, tinted with the colour.
    static engine::RefPtr<engine::Sprite> createRectangle(float width, float height, const engine::Color3B& color);
    // Each channel moved by its own fraction towards white (lighten) or black (darken), kept in 0..255.
    static engine::Color3B lightenColor(const engine::Color3B& color, float fraction);
    static engine::Color3B darkenColor(const engine::Color3B& color, float fraction);
    // The same with the alpha kept.
    static engine::Color4B lightenColor(const engine::Color4B& color, float fraction);
    static engine::Color4B darkenColor(const engine::Color4B& color, float fraction);
};

}  // namespace Lirana
