#pragma once

namespace engine {
class Node;
}

// What culling needs to know of the level layer.
class LevelView {
public:
    virtual ~LevelView() = default;
    // The map layer node; culling applies to its direct children only.
    virtual engine::Node* getLevelNode() = 0;
    // Fast catch-up: no culling.
    virtual bool isCatchingUp() const = 0;
};
