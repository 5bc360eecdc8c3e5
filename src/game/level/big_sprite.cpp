/*
 * Loads a grid of numbered image files and lays them out as the children of one node. Both create
 * calls end in build, which first loads the whole grid and only then measures and places it, so a
 * missing piece yields null rather than a half-built picture. The node's content size comes from
 * the pieces themselves.
 */
#include "game/level/big_sprite.hpp"

#include <algorithm>
#include <vector>

#include "data/data_error.hpp"
#include "data/image_factory.hpp"
#include "engine/scene/sprite.hpp"

engine::RefPtr<BigSprite> BigSprite::create(const std::string& baseName, int columns, int rows) {
    engine::RefPtr<BigSprite> picture(new BigSprite());
    if (!picture->init() || !picture->build(baseName, columns, rows)) return nullptr;
    return picture;
}

engine::RefPtr<BigSprite> BigSprite::create(const std::string& baseName, int count) {
    // Finds the largest side whose square fits in count; dividing avoids the overflow that side *
    // side could meet. A count of 10 gives 3, so only pieces 1 to 9 are used. Zero or less leaves
    // side at 0, which build rejects.
    int side = 0;
    while (count > 0 && (side + 1) <= count / (side + 1)) ++side;
    return create(baseName, side, side);
}

bool BigSprite::build(const std::string& baseName, int columns, int rows) {
    // The sign tests come first, so the division never sees zero rows, and dividing keeps a huge
    // columns * rows from overflowing.
    if (columns <= 0 || rows <= 0 || columns > MAX_PIECES / rows) {
        reportDataError(baseName, "pieces", "not a grid of 1 to " + std::to_string(MAX_PIECES) + " pieces");
        return false;
    }
    std::vector<std::vector<engine::RefPtr<engine::Sprite>>> grid(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::string file = baseName + std::to_string(r * columns + c + 1) + ".png";
            engine::RefPtr<engine::SpriteFrame> frame = ImageFactory::loadWholeImageFrame(file);
            engine::RefPtr<engine::Sprite> piece = frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
            if (!piece) {
                reportDataError(file, "image", "picture piece cannot be loaded");
                return false;
            }
            grid[static_cast<size_t>(r)].push_back(piece);
        }
    }
    // The last row sits at the bottom; each row is as tall as its tallest piece. Children keep the
    // pieces' numbering.
    std::vector<float> rowY(static_cast<size_t>(rows), 0.0f);
    // With two rows 100 and 80 high, the last starts at y 0, the first at 80, and the total height
    // is 180.
    float y = 0, width = 0;
    for (int r = rows - 1; r >= 0; --r) {
        rowY[static_cast<size_t>(r)] = y;
        float x = 0, height = 0;
        for (const auto& piece : grid[static_cast<size_t>(r)]) {
            x += piece->getContentSize().width;
            height = std::max(height, piece->getContentSize().height);
        }
        width = std::max(width, x);
        y += height;
    }
    for (int r = 0; r < rows; ++r) {
        float x = 0;
        for (const auto& piece : grid[static_cast<size_t>(r)]) {
            piece->setAnchorPoint(engine::Vec2::ZERO);
            piece->setPosition(x, rowY[static_cast<size_t>(r)]);
            addChild(piece);
            x += piece->getContentSize().width;
        }
    }
    setContentSize(engine::Size(width, y));
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    return true;
}
