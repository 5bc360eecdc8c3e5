#include "game/decor/decor_protocol.hpp"

#include <algorithm>

#include "data/data_index_manager.hpp"
#include "data/image_factory.hpp"
#include "data/image_manager.hpp"
#include "data/value_map_utils.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/fx/particle_system.hpp"
#include "lirana/ui_utils.hpp"

using Lirana::ValueMapUtils;

namespace {
constexpr int CELL_PITCH = 12;
// Beyond this a bar would be wider than any screen; data asking more is clamped.
constexpr int MAX_CELLS = 100;

engine::Vec2 readOffset(const DataMap& d, const DataMap* instance, const std::string& instanceKey) {
    const DataValue* v = nullptr;
    if (instance) {
        auto it = instance->find(instanceKey);
        if (it != instance->end()) v = &it->second;
    }
    if (!v) {
        auto it = d.find("offset");
        if (it != d.end()) v = &it->second;
    }
    if (!v || v->getType() != engine::Value::Type::VECTOR) return engine::Vec2(0, 0);
    const auto& list = v->asValueVector();
    if (list.size() < 2) return engine::Vec2(0, 0);
    return engine::Vec2(list[0].asFloat(), list[1].asFloat());
}
}  // namespace

DecorProtocol::DecorProtocol(int tag, const engine::Vec2& position) : _node(engine::Node::create()), _tag(tag) {
    _node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _node->setIgnoreAnchorPointForPosition(false);
    _node->setPosition(position);
    _node->setTag(tag);
}

engine::RefPtr<DecorProtocol> DecorProtocol::createFromData(const engine::Size& size, const DataMap& d,
                                                            const DataMap* instance) {
    const DecorClass c =
        DataIndexManager::getInstance().getClass<DecorClass>(ValueMapUtils::tryGetString("decor", d, ""));
    switch (c) {
        case DecorClass::Health:
            return engine::makeRef<HealthDecor>(size, ValueMapUtils::tryGetInt("maxHP", d, 0),
                                                ValueMapUtils::tryGetInt("currentHP", d, 0),
                                                readOffset(d, instance, "decor.Health.offset"));
        case DecorClass::Frozen: return engine::makeRef<FrozenDecor>(size);
        case DecorClass::Flash: return engine::makeRef<FlashDecor>(size);
        case DecorClass::Hancock: return engine::makeRef<HancockDecor>(size);
        case DecorClass::Magneto: return engine::makeRef<MagnetDecor>(size);
        case DecorClass::Giant: return engine::makeRef<GiantDecor>(size);
        // Zzz, Progress and CheckPoint come with the data-built decorations.
        default: return nullptr;
    }
}

HealthDecor::HealthDecor(const engine::Size& size, int maxHp, int currentHp, const engine::Vec2& offset)
    : DecorProtocol(TAG, engine::Vec2(offset.x * 48 + size.width / 2, size.height + 4 + offset.y * 48)) {
    const int n = std::clamp(maxHp, 0, MAX_CELLS);
    _node->setContentSize(engine::Size(float(n * CELL_PITCH), 4));
    for (int i = 0; i < n; ++i) {
        auto back = Lirana::UIUtils::createRectangle(10, 4, engine::Color3B(0, 0, 0));
        auto cell = Lirana::UIUtils::createRectangle(10, 4, engine::Color3B(0, 255, 0));
        for (auto* s : {back.get(), cell.get()}) {
            if (!s) continue;
            s->setAnchorPoint(engine::Vec2(0, 0));
            s->setPosition(engine::Vec2(float(i * CELL_PITCH), 0));
        }
        if (back) _node->addChild(back, 0);
        if (cell) _node->addChild(cell, 1);
        _cells.push_back(cell);
    }
    setHP(currentHp);
}

void HealthDecor::setHP(int hp) {
    _shown = std::clamp(hp, 0, getCellCount());
    for (int i = 0; i < getCellCount(); ++i)
        if (_cells[size_t(i)]) _cells[size_t(i)]->setVisible(i < _shown);
}

FrozenDecor::FrozenDecor(const engine::Size& size) : DecorProtocol(TAG, engine::Vec2(size.width / 2, 0)) {
    engine::RefPtr<engine::Sprite> block = ImageFactory::createImage(FRAME);
    if (!block) return;
    block->setAnchorPoint(engine::Vec2(0.5f, 0));
    block->setPosition(engine::Vec2(0, -8));
    block->setScale(0.1f);
    block->setOpacity(0);
    block->runAction(engine::Spawn::create(
        engine::FadeIn::create(0.5f),
        engine::ActionEase::create(engine::EaseKind::BACK_OUT, engine::ScaleTo::create(0.5f, 1.0f))));
    _node->addChild(block);
}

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
    bubble->setPosition(engine::Vec2(0, -20));
    _node->addChild(bubble);
}
