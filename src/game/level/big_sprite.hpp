#pragma once

#include <string>

#include "engine/scene/node.hpp"

// A large picture put together from numbered image files: baseName + "1.png", "2.png", ... row by row
// from the top-left. Anchored at its middle.
class BigSprite : public engine::Node {
public:
    // More pieces than this is not a picture but a content error.
    static constexpr int MAX_PIECES = 1024;

    // None (logged) when a piece cannot be loaded or the grid is empty or too large.
    static engine::RefPtr<BigSprite> create(const std::string& baseName, int columns, int rows);
    // A square grid of the whole square root of count on each side.
    static engine::RefPtr<BigSprite> create(const std::string& baseName, int count);

private:
    BigSprite() = default;
    bool build(const std::string& baseName, int columns, int rows);
};
