#pragma once

#include <string>

#include "engine/actions/action.hpp"
#include "engine/assets/sprite_frame.hpp"
#include "engine/scene/sprite_batch_node.hpp"

// One image repeated in a row (rightward) or a column (upward), anchored at its middle.
class TiledImage : public engine::SpriteBatchNode {
public:
    // Content beyond this many tiles is cut there: a long strip must not exhaust memory.
    static constexpr int MAX_TILES = 4096;

    // `length` counts in units of `unitLength` (≤ 0 reads 1): the whole number of units, at least one
    // tile. Each tile turns by `rotation` and runs its own copy of `action` when one is given. An unknown
    // image gives an empty strip (logged).
    static engine::RefPtr<TiledImage> create(const std::string& image, int length, int unitLength, bool vertical,
                                             float rotation, const engine::RefPtr<engine::Action>& action = nullptr);
    // How many tiles `create` places for the length.
    static int tileCount(int length, int unitLength);

    bool isVertical() const { return _vertical; }
    int getTileCount() const { return static_cast<int>(getChildrenCount()); }
    void setTilesFlipped(bool flippedX, bool flippedY);

private:
    TiledImage() = default;
    void placeTiles(const engine::RefPtr<engine::SpriteFrame>& frame, int count, float rotation,
                    const engine::RefPtr<engine::Action>& action);

    bool _vertical = false;
};
