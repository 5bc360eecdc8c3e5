#pragma once

#include <string>
#include <vector>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/color.hpp"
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

// A row of cells: black under coloured, the first few coloured ones shown.
class CellBarDecor : public DecorProtocol {
public:
    // Beyond this a bar would be wider than any screen; data asking more is clamped.
    static constexpr int MAX_CELLS = 100;
    static constexpr int CELL_PITCH = 12;

    int getCellCount() const { return static_cast<int>(_cells.size()); }
    int getFilledCount() const { return _filled; }

protected:
    CellBarDecor(int tag, const engine::Vec2& position, int cells, const engine::Color3B& colour);
    // Clamped to the cells.
    void fill(int cells);

private:
    std::vector<engine::RefPtr<engine::Node>> _cells;
    int _filled = 0;
};

// A health bar over the entity, in green.
class HealthDecor : public CellBarDecor {
public:
    static constexpr int TAG = 724356;
    HealthDecor(const engine::Size& size, int maxHp, int currentHp, const engine::Vec2& offsetMetres);
    // Clamped to the cells.
    void setHP(int hp) { fill(hp); }
    int getShownHP() const { return getFilledCount(); }
};

// A bar across the middle of the entity: how far something (a spawner's next spawn) has come.
class ProgressDecor : public CellBarDecor {
public:
    static constexpr int TAG = 824336;
    ProgressDecor(const engine::Size& size, int maxValue, int currentValue, const engine::Vec2& offsetMetres,
                  const engine::Color3B& colour);
    // The fraction of the cells filled, truncated: not a number shows none, infinity all.
    void setValue(float fraction);
};

// Letters floating up from a sleeper, one after another.
class ZzzDecor : public DecorProtocol {
public:
    static constexpr int TAG = 224206;
    static constexpr int LETTERS = 3;
    // Seconds between one letter's start and the next one's.
    static constexpr float STAGGER = 0.8f;
    // Where each letter starts, in the decoration's node.
    static const engine::Vec2 START;
    // No letters when the frame is missing (a data error).
    ZzzDecor(const engine::Size& size, const std::string& frame, const engine::Vec2& offsetMetres);
};

// The flag of a reached checkpoint, in the colours of the level's world.
class CheckPointDecor : public DecorProtocol {
public:
    static constexpr int TAG = 724806;
    static constexpr const char* FRAME_PATTERN = "checkpoint-decor-%s.png";
    // With no level being played.
    static constexpr const char* DEFAULT_WORLD = "babyland";
    explicit CheckPointDecor(const engine::Size& size);
    // The flag's frame for the current level's world.
    static std::string frameName();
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
