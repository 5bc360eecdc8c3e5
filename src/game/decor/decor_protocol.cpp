/*
 * Builds the display pieces that hang on an entity's node. createFromData picks a constructor by
 * class; the constructor derives the node's position from the render node's content size and fills
 * the node with sprites, cells or particles. A missing picture or effect leaves an empty node, not
 * a null result, so the piece can still be stored and removed by its tag. Bars stay adjustable
 * afterwards through fill, which only switches the visibility of cells made at construction.
 */
#include "game/decor/decor_protocol.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/image_factory.hpp"
#include "data/image_manager.hpp"
#include "data/value_map_utils.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/fx/particle_system.hpp"
#include "lirana/ui_inflater.hpp"
#include "lirana/ui_utils.hpp"
#include "progression/level_manager.hpp"
#include "progression/level_property.hpp"
#include "progression/world_property.hpp"

using Lirana::ValueMapUtils;

namespace {
const char* const LABEL = "decoration";
const engine::Color3B BLACK(0, 0, 0);
const engine::Color3B GREEN(0, 255, 0);

engine::Vec2 readOffset(const DataMap& d, const DataMap* instance, const std::string& instanceKey) {
    const engine::Vec2 offset = ValueMapUtils::tryGetVec2("offset", d, instanceKey, instance, engine::Vec2(0, 0));
    // Wrong-typed elements read as defaults rather than as far-away nodes.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return engine::Vec2(0, 0);
    return offset;
}

// A number, or text that reads as one (map properties are text); anything else is the default.
int readCount(const DataMap& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end() || !(it->second.isNumber() || it->second.isString())) return 0;
    return it->second.asInt();
}

// Looks in the description and the instance; a missing value, a non-string or text that is no
// colour code gives green. The alpha of a valid code is dropped.
engine::Color3B readColour(const DataMap& d, const DataMap* instance) {
    const DataValue* v = ValueMapUtils::find("color", d, "decor.Progress.color", instance);
    if (!v || !v->isString() || !Lirana::UIInflater::isColorCode(v->asString())) return GREEN;
    const engine::Color4B c = Lirana::UIInflater::getColorFromCode(v->asString());
    return engine::Color3B(c.r, c.g, c.b);
}

// A value of another type is not converted but read as empty, which for a Zzz image ends in the
// missing-frame report.
std::string readString(const DataMap& d, const char* key) {
    auto it = d.find(key);
    return it != d.end() && it->second.isString() ? it->second.asString() : std::string();
}
}  // namespace

DecorProtocol::DecorProtocol(int tag, const engine::Vec2& position) : _node(engine::Node::create()), _tag(tag) {
    _node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _node->setIgnoreAnchorPointForPosition(false);
    _node->setPosition(position);
    _node->setTag(tag);
}

// Only the two bars and Zzz read more than the class from the description; the other pieces need
// nothing but the size.
engine::RefPtr<DecorProtocol> DecorProtocol::createFromData(const engine::Size& size, const DataMap& d,
                                                            const DataMap* instance) {
    const DecorClass c = DataIndexManager::getInstance().getClass<DecorClass>(readString(d, "decor"));
    switch (c) {
        case DecorClass::Health:
            return engine::makeRef<HealthDecor>(size, readCount(d, "maxHP"), readCount(d, "currentHP"),
                                                readOffset(d, instance, "decor.Health.offset"));
        case DecorClass::Progress:
            return engine::makeRef<ProgressDecor>(size, readCount(d, "maxValue"), readCount(d, "currentValue"),
                                                  readOffset(d, instance, "decor.Progress.offset"),
                                                  readColour(d, instance));
        case DecorClass::Zzz:
            return engine::makeRef<ZzzDecor>(size, readString(d, "image"), readOffset(d, instance, "decor.Zzz.offset"));
        case DecorClass::CheckPoint: return engine::makeRef<CheckPointDecor>(size);
        case DecorClass::Frozen: return engine::makeRef<FrozenDecor>(size);
        case DecorClass::Flash: return engine::makeRef<FlashDecor>(size);
        case DecorClass::Hancock: return engine::makeRef<HancockDecor>(size);
        case DecorClass::Magneto: return engine::makeRef<MagnetDecor>(size);
        case DecorClass::Giant: return engine::makeRef<GiantDecor>(size);
        default: return nullptr;
    }
}

CellBarDecor::CellBarDecor(int tag, const engine::Vec2& position, int cells, const engine::Color3B& colour)
    : DecorProtocol(tag, position) {
    const int n = std::clamp(cells, 0, MAX_CELLS);
    // The width includes the gap after the last cell. Three cells give 36: they start at 0, 12 and
    // 24, and the last ends at 34. With the middle anchor, the bar is centred on its position.
    _node->setContentSize(engine::Size(float(n * CELL_PITCH), 4));
    for (int i = 0; i < n; ++i) {
        auto back = Lirana::UIUtils::createRectangle(10, 4, BLACK);
        auto cell = Lirana::UIUtils::createRectangle(10, 4, colour);
        for (auto* s : {back.get(), cell.get()}) {
            s->setAnchorPoint(engine::Vec2(0, 0));
            s->setPosition(engine::Vec2(float(i * CELL_PITCH), 0));
        }
        _node->addChild(back, 0);
        _node->addChild(cell, 1);
        // Only the coloured cell is kept for switching. Its black partner stays visible, so hiding
        // the coloured one shows an empty cell.
        _cells.push_back(cell);
    }
}

// Out-of-range values are cut to the bar: on five cells, 7 fills five and -2 fills none.
void CellBarDecor::fill(int cells) {
    _filled = std::clamp(cells, 0, getCellCount());
    for (int i = 0; i < getCellCount(); ++i) _cells[size_t(i)]->setVisible(i < _filled);
}

// Centred above the top edge, with offsets scaled by 48. For a 48 by 48 node and offset (0, 0.5),
// the position is x = 24 and y = 48 + 4 + 24 = 76.
HealthDecor::HealthDecor(const engine::Size& size, int maxHp, int currentHp, const engine::Vec2& offset)
    : CellBarDecor(TAG, engine::Vec2(offset.x * 48 + size.width / 2, size.height + 4 + offset.y * 48), maxHp, GREEN) {
    setHP(currentHp);
}

ProgressDecor::ProgressDecor(const engine::Size& size, int maxValue, int currentValue, const engine::Vec2& offset,
                             const engine::Color3B& colour)
    : CellBarDecor(TAG, engine::Vec2(offset.x * 48 + size.width / 2, offset.y * 48 + size.height / 2), maxValue,
                   colour) {
    fill(currentValue);
}

void ProgressDecor::setValue(float fraction) {
    // A spawner without delay divides by zero: NaN (0 / 0) shows nothing, infinity a full bar.
    if (std::isnan(fraction)) {
        fill(0);
        return;
    }
    const double cells = double(fraction) * getCellCount();
    // Both limits are tested before the conversion, because turning infinity or a huge double into
    // an int is undefined. Truncation means the last cell lights only at a full fraction: on five
    // cells 0.5 gives 2 and 0.99 gives 4.
    fill(cells >= getCellCount() ? getCellCount() : cells <= 0 ? 0 : int(cells));
}

const engine::Vec2 ZzzDecor::START(8, 8);

// Sits near the upper right of the entity: a 48 by 48 node without offset gives (44, 24).
ZzzDecor::ZzzDecor(const engine::Size& size, const std::string& frame, const engine::Vec2& offset)
    : DecorProtocol(TAG, engine::Vec2(size.width - 4 + offset.x * 48, size.height - 24 + offset.y * 48)) {
    engine::RefPtr<engine::SpriteFrame> letter = frame.empty() ? nullptr : ImageFactory::findSpriteFrame(frame);
    if (!letter) {
        reportDataError(LABEL, "image", "Zzz letter frame \"" + frame + "\" is missing");
        return;
    }
    using namespace engine;
    for (int i = 0; i < LETTERS; ++i) {
        RefPtr<Sprite> z = Sprite::createWithSpriteFrame(letter);
        if (!z) return;
        z->setPosition(START);
        z->setOpacity(0);
        // The control points are absolute positions in the node, hence the added START: the letter
        // travels from (8, 8) to (18, 58), bulging out to the right.
        const BezierConfig path{START + Vec2(30, 10), START + Vec2(30, 40), START + Vec2(10, 50)};
        // The steps last 1 + 1 + 0.95 + 0.05 = 3 seconds, matching the flight along the curve.
        // Shrinking comes after the fade-out, so it is not seen, and the next round grows from
        // 0.2. Place puts the letter back for that round.
        RefPtr<Sequence> pulse =
            Sequence::create(Spawn::create(FadeIn::create(1), ScaleTo::create(1, 1.0f)), DelayTime::create(1),
                             FadeOut::create(0.95f), ScaleTo::create(0.05f, 0.2f), Place::create(START));
        RefPtr<Sequence> round =
            Sequence::create(Spawn::create(BezierTo::create(3, path), pulse), DelayTime::create(3));
        // A round is three seconds of flight and three of rest, so 1000 of them last 6000 seconds;
        // despite the variable's name the letters do stop.
        RefPtr<Action> forever = Repeat::create(round, 1000);
        // The delay stands outside the repeat and is spent once. The letters start at 0, 0.8 and
        // 1.6 seconds and keep that spacing.
        if (i > 0) forever = Sequence::create(DelayTime::create(STAGGER * float(i)), forever);
        z->runAction(forever);
        _node->addChild(z);
    }
}

// The default world stands in when the manager, the level, its world or the world's id is lacking,
// giving "checkpoint-decor-babyland.png". An overlong id is cut to fit the buffer, which snprintf
// still terminates.
std::string CheckPointDecor::frameName() {
    std::string world = DEFAULT_WORLD;
    LevelManager* levels = LevelManager::peekInstance();
    LevelProperty* level = levels ? levels->getCurrentLevel() : nullptr;
    if (level && level->getWorld() && !level->getWorld()->getId().empty()) world = level->getWorld()->getId();
    char name[128];
    std::snprintf(name, sizeof name, FRAME_PATTERN, world.c_str());
    return name;
}

CheckPointDecor::CheckPointDecor(const engine::Size& size) : DecorProtocol(TAG, engine::Vec2(size.width / 2, 4)) {
    const std::string name = frameName();
    engine::RefPtr<engine::SpriteFrame> frame = ImageFactory::findSpriteFrame(name);
    if (!frame) {
        reportDataError(LABEL, "CheckPoint", "flag frame \"" + name + "\" is missing");
        return;
    }
    engine::RefPtr<engine::Sprite> flag = engine::Sprite::createWithSpriteFrame(frame);
    if (!flag) return;
    // Raised by half its own height: a flag 40 high is placed at 20 in a node that is itself 4
    // above the entity's bottom edge.
    flag->setPosition(engine::Vec2(0, flag->getContentSize().height / 2));
    _node->addChild(flag);
}

FrozenDecor::FrozenDecor(const engine::Size& size) : DecorProtocol(TAG, engine::Vec2(size.width / 2, 0)) {
    engine::RefPtr<engine::Sprite> block = ImageFactory::createImage(FRAME);
    if (!block) return;
    // Anchored at the bottom middle so that the block grows upwards from its foot while scaling.
    // The back-out ease overshoots full size briefly before settling.
    block->setAnchorPoint(engine::Vec2(0.5f, 0));
    block->setPosition(engine::Vec2(0, -8));
    block->setScale(0.1f);
    block->setOpacity(0);
    block->runAction(engine::Spawn::create(
        engine::FadeIn::create(0.5f),
        engine::ActionEase::create(engine::EaseKind::BACK_OUT, engine::ScaleTo::create(0.5f, 1.0f))));
    _node->addChild(block);
}

// An unknown effect name yields an empty description and so an empty node. Of the derived auras,
// only MagnetDecor asks for relative particle positions.
AuraDecor::AuraDecor(int tag, const engine::Size& size, const std::string& effect, bool relative)
    : DecorProtocol(tag, engine::Vec2(size.width / 2, size.height / 2)) {
    const DataMap& description = DataIndexManager::getInstance().getParticleData(effect);
    if (description.empty()) return;
    engine::RefPtr<engine::ParticleSystem> fx = engine::ParticleSystem::createWithDictionary(description);
    if (!fx) return;
    if (relative) fx->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
    _node->addChild(fx);
}

BubbleDecor::BubbleDecor(const engine::Size& size) : DecorProtocol(TAG, engine::Vec2(size.width / 2, 0)) {
    ImageManager* images = ImageManager::getInstance();
    // An unloaded image is a silent miss: the shield works without its picture.
    if (!images || !images->getImage(IMAGE)) return;
    engine::RefPtr<engine::Sprite> bubble = images->createImage(IMAGE);
    if (!bubble) return;
    bubble->setAnchorPoint(engine::Vec2(0.5f, 0));
    // Anchored at its bottom middle, the bubble reaches 20 below the entity's bottom edge.
    bubble->setPosition(engine::Vec2(0, -20));
    _node->addChild(bubble);
}
