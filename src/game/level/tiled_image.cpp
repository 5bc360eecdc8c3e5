/*
 * Builds a strip of equal sprites from one image, side by side or stacked upwards. create prepares
 * the node, finds the frame and hands the count from tileCount to placeTiles, which adds the
 * sprites and sets the strip's size from them. An image that cannot be found leaves a valid strip
 * with no tiles, which differs from the null given when init fails.
 */
#include "game/level/tiled_image.hpp"

#include "data/data_error.hpp"
#include "data/image_factory.hpp"
#include "engine/scene/sprite.hpp"

int TiledImage::tileCount(int length, int unitLength) {
    // A unit of zero or less would never end the strip.
    const int unit = unitLength > 0 ? unitLength : 1;
    // Division drops the remainder: length 100 with unit 48 gives 2 tiles, while length 20 gives 0
    // and is raised to 1.
    const int count = length / unit;
    if (count < 1) return 1;
    return count < MAX_TILES ? count : MAX_TILES;
}

engine::RefPtr<TiledImage> TiledImage::create(const std::string& image, int length, int unitLength, bool vertical,
                                              float rotation, const engine::RefPtr<engine::Action>& action) {
    engine::RefPtr<TiledImage> strip(new TiledImage());
    if (!strip->init()) return nullptr;
    strip->_vertical = vertical;
    strip->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    strip->setIgnoreAnchorPointForPosition(false);
    strip->setCascadeColorEnabled(true);
    strip->setCascadeOpacityEnabled(true);

    engine::RefPtr<engine::SpriteFrame> frame = image.empty() ? nullptr : ImageFactory::findSpriteFrame(image);
    if (!frame) {
        if (!image.empty()) reportDataError(image, "image", "no sprite frame or image file of that name");
        return strip;
    }
    const int unit = unitLength > 0 ? unitLength : 1;
    // tileCount cuts without a word, so the message is given here; 4097 units is the first count
    // to trigger it.
    if (length / unit > MAX_TILES)
        reportDataError(image, "length", "more than " + std::to_string(MAX_TILES) + " tiles; cut there");
    strip->setTexture(frame->getTextureRef());
    strip->placeTiles(frame, tileCount(length, unitLength), rotation, action);
    return strip;
}

void TiledImage::placeTiles(const engine::RefPtr<engine::SpriteFrame>& frame, int count, float rotation,
                            const engine::RefPtr<engine::Action>& action) {
    engine::Size tile;
    for (int k = 0; k < count; ++k) {
        engine::RefPtr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrame(frame);
        if (!sprite) return;
        tile = sprite->getContentSize();
        const float kf = static_cast<float>(k);
        sprite->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        sprite->setRotation(rotation);
        // The middle anchor puts each centre half a tile in: with 48-pixel tiles in a row the
        // third (k = 2) sits at x = 24 + 96 = 120, and three tiles give a width of 144.
        sprite->setPosition(_vertical ? engine::Vec2(tile.width / 2, tile.height / 2 + kf * tile.height)
                                      : engine::Vec2(tile.width / 2 + kf * tile.width, tile.height / 2));
        if (action)
            if (engine::RefPtr<engine::Action> copy = action->clone()) sprite->runAction(copy);
        addChild(sprite);
    }
    const float n = static_cast<float>(count);
    setContentSize(_vertical ? engine::Size(tile.width, n * tile.height) : engine::Size(n * tile.width, tile.height));
}

// Each image is mirrored in place; the tiles keep their positions and order.
void TiledImage::setTilesFlipped(bool flippedX, bool flippedY) {
    for (const auto& child : getChildren()) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child.get())) {
            sprite->setFlippedX(flippedX);
            sprite->setFlippedY(flippedY);
        }
    }
}
