#pragma once

#include <memory>
#include <string>

#include "engine/assets/image.hpp"
#include "engine/assets/texture_2d.hpp"
#include "engine/render/software_renderer.hpp"
#include "engine/scene/node.hpp"

namespace testing_support {

// Draws a tree into a fresh software target (world units are pixels unless a mapping is given).
std::unique_ptr<engine::SoftwareRenderer> renderTree(
    engine::Node& root, int width, int height, const engine::Color4B& clear = engine::Color4B::BLACK,
    const engine::AffineTransform& designToPixels = engine::AffineTransform::IDENTITY);

// The pixel at (x, y) counted from the bottom-left, as the scene places things.
engine::Color4B pixelAt(const engine::Image& image, int x, int y);
bool closeTo(const engine::Color4B& a, const engine::Color4B& b, int tolerance = 3);
std::string describe(const engine::Color4B& c);

// Keeps the picture under the build tree's test-output/ for a person to look at.
void keepForInspection(const engine::Image& image, const std::string& name);

// A texture of one colour, and one with a different colour in each quadrant
// (top-left red, top-right green, bottom-left blue, bottom-right white; as seen upright).
engine::RefPtr<engine::Texture2D> solidTexture(int width, int height, const engine::Color4B& color);
engine::RefPtr<engine::Texture2D> quadrantTexture(int width, int height);

}  // namespace testing_support
