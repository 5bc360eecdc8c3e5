#pragma once

#include <string>
#include <vector>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "engine/scene/node.hpp"

// A display piece on an entity's node (an ice block, a health bar, a power-up aura): a node with a
// tag fixed per class, added to the decoration container under that tag.
class DecorProtocol : public engine::Ref {
public:
    // Builds the decoration of the description's "decor" class for a render node of that content
    // size; none for None, an unknown class, or a class not built from data.
    static engine::RefPtr<DecorProtocol> createFromData(const engine::Size& size, const DataMap& description,
                                                        const DataMap* instance);

    int getTag() const { return _tag; }
    engine::Node* getNode() const { return _node.get(); }

protected:
    // A plain node anchored at its middle, honoured for positioning.
    DecorProtocol(int tag, const engine::Vec2& position);

    engine::RefPtr<engine::Node> _node;

private:
    int _tag;
};

// A row of cells over the entity: black under green, the first `hp` shown.
class HealthDecor : public DecorProtocol {
public:
    static constexpr int TAG = 724356;
    HealthDecor(const engine::Size& size, int maxHp, int currentHp, const engine::Vec2& offsetMetres);
    // Clamped to the cells.
    void setHP(int hp);
    int getShownHP() const { return _shown; }
    int getCellCount() const { return static_cast<int>(_cells.size()); }

private:
    std::vector<engine::RefPtr<engine::Node>> _cells;
    int _shown = 0;
};

// The ice block of a frozen monster, growing into place.
class FrozenDecor : public DecorProtocol {
public:
    static constexpr int TAG = 774706;
    static constexpr const char* FRAME = "decor-frozen.png";
    explicit FrozenDecor(const engine::Size& size);
};

// A particle aura at the middle of the node: the hero's power-ups.
class AuraDecor : public DecorProtocol {
public:
    AuraDecor(int tag, const engine::Size& size, const std::string& effect, bool relative = false);
};

struct GiantDecor : AuraDecor {
    static constexpr int TAG = 174588;
    explicit GiantDecor(const engine::Size& size) : AuraDecor(TAG, size, "fxspinach") {}
};
struct FlashDecor : AuraDecor {
    static constexpr int TAG = 176547;
    explicit FlashDecor(const engine::Size& size) : AuraDecor(TAG, size, "fxflash") {}
};
struct HancockDecor : AuraDecor {
    static constexpr int TAG = 176548;
    explicit HancockDecor(const engine::Size& size) : AuraDecor(TAG, size, "fxhancock") {}
};
struct MagnetDecor : AuraDecor {
    static constexpr int TAG = 176549;
    explicit MagnetDecor(const engine::Size& size) : AuraDecor(TAG, size, "fxmagnet", true) {}
};

// The bubble of a bubble shield around the hero.
class BubbleDecor : public DecorProtocol {
public:
    static constexpr int TAG = 326547;
    static constexpr const char* IMAGE = "decor-bubble";
    explicit BubbleDecor(const engine::Size& size);
};
