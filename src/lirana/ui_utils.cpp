/*
 * Sizes a node around its children, makes plain rectangles and makes colours lighter or darker.
 * The colour functions all go through shift() with a sign of 1 or -1, so rounding and limits are
 * the same in both directions.
 */
#include "lirana/ui_utils.hpp"

#include <algorithm>
#include <cmath>

namespace Lirana {

namespace {

// channel ± channel × fraction, the product truncated, the sum kept in a byte.
uint8_t shift(uint8_t channel, float fraction, int sign) {
    // A NaN would pass through the clamp and make the cast to a byte undefined.
    if (!std::isfinite(fraction)) return channel;
    // Channel 101 with fraction 0.5 gives 50.5, cut to 50: 151 when lightened, 51 when darkened.
    const double delta = std::trunc(double(channel) * double(fraction));
    return static_cast<uint8_t>(std::clamp(double(channel) + sign * delta, 0.0, 255.0));
}

}  // namespace

void UIUtils::calculateContentNodeSize(engine::Node* node, float marginX, float marginY) {
    if (!node) return;
    // Starting from zero keeps the node's origin in the box. A child from 10 to 50 with margin 5
    // gives a width of 50 + 10 = 60, and the child moves to 15.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& child : node->getChildren()) {
        const engine::Rect box = child->getBoundingBox();
        minX = std::min(minX, box.getMinX());
        minY = std::min(minY, box.getMinY());
        maxX = std::max(maxX, box.getMaxX());
        maxY = std::max(maxY, box.getMaxY());
    }
    node->setContentSize(engine::Size(maxX - minX + 2 * marginX, maxY - minY + 2 * marginY));
    const engine::Vec2 move(marginX - minX, marginY - minY);
    // Moved only after the measuring is finished. The move is relative, so a second call shifts
    // the children by the margin again.
    for (const auto& child : node->getChildren()) child->setPosition(child->getPosition() + move);
}

engine::RefPtr<engine::Sprite> UIUtils::createRectangle(float width, float height, const engine::Color3B& color) {
    auto sprite = engine::Sprite::create();
    sprite->setTextureRect(engine::Rect(0, 0, width, height));
    sprite->setColor(color);
    return sprite;
}

engine::Color3B UIUtils::lightenColor(const engine::Color3B& c, float f) {
    return engine::Color3B(shift(c.r, f, 1), shift(c.g, f, 1), shift(c.b, f, 1));
}

engine::Color3B UIUtils::darkenColor(const engine::Color3B& c, float f) {
    return engine::Color3B(shift(c.r, f, -1), shift(c.g, f, -1), shift(c.b, f, -1));
}

engine::Color4B UIUtils::lightenColor(const engine::Color4B& c, float f) {
    return engine::Color4B(shift(c.r, f, 1), shift(c.g, f, 1), shift(c.b, f, 1), c.a);
}

engine::Color4B UIUtils::darkenColor(const engine::Color4B& c, float f) {
    return engine::Color4B(shift(c.r, f, -1), shift(c.g, f, -1), shift(c.b, f, -1), c.a);
}

}  // namespace Lirana
