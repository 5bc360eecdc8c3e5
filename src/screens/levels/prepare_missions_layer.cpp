/*
 * Builds the page that lists a level's missions in a frame, with a pulsing next button beside it.
 * The button is required and its absence makes creation fail, while the frame, title and icon can
 * each be missing. init() creates the frame before the mission rows, since the rows are added to
 * it. The touch group made here is what the page's touch switch acts on, and the next button is
 * its member.
 */
#include "screens/levels/prepare_missions_layer.hpp"

#include "data/data_error.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/scene/label.hpp"
#include "lirana/frame_lookup.hpp"
#include "progression/level_property.hpp"
#include "progression/player_manager.hpp"
#include "screens/missions_layer.hpp"

namespace {

constexpr engine::Size FALLBACK_FRAME(720, 560);

}  // namespace

// Null when the level or panel is missing or init() fails, so a caller must check before adding
// the page.
engine::RefPtr<PrepareMissionsLayer> PrepareMissionsLayer::create(LevelProperty* level, engine::Node* panel,
                                                                  std::function<void()> next) {
    engine::RefPtr<PrepareMissionsLayer> layer(new PrepareMissionsLayer());
    if (!level || !panel || !layer->init(level, panel, std::move(next))) return nullptr;
    return layer;
}

engine::RefPtr<engine::Action> PrepareMissionsLayer::createPulse() {
    return engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.05f, 1), engine::ScaleTo::create(0.1f, 1.1f),
        engine::ScaleTo::create(0.5f, 1), engine::DelayTime::create(0.2f)));
}

bool PrepareMissionsLayer::init(LevelProperty* level, engine::Node* panel, std::function<void()> next) {
    if (!Node::init()) return false;
    setName("missions");
    const engine::Size size = panel->getContentSize();
    setContentSize(size);
    _group = Lirana::TouchGroup::create("missions");
    _next = Lirana::TiledButton::createWithSpriteFrameName("aero-btnnext-normal.png", "aero-btnnext-pressed.png",
                                                           Lirana::Button::createSimpleDelegate(std::move(next)));
    if (!_next) {
        reportDataError("aero-btnnext-normal.png", "image", "next button missing; the preparation cannot go on");
        return false;
    }
    _next->setName("next");
    _next->setPosition(size.width - 80, 80);
    _next->runAction(createPulse());
    addChild(_next, 1);
    _group->addMember(_next.get());

    addFrame(size);
    // addRows() below is not given the level, so PlayerManager receives it first.
    PlayerManager::getInstance()->initMissions(level);
    DialogLayer::MissionFlags earlier{};
    // Collects which missions the level already counts as completed, for the rows to show.
    for (int i = 0; i < int(earlier.size()); ++i) earlier[size_t(i)] = level->isMissionCompleted(i);
    const engine::Size fs = _frame->getContentSize();
    MissionsLayer::addRows(*_frame, engine::Vec2(fs.width / 2, fs.height - 176), false, earlier);
    return true;
}

void PrepareMissionsLayer::addFrame(const engine::Size& size) {
    if (auto frame = Lirana::FrameLookup::fromName("aero-frame-missions.png")) {
        _frame = engine::Sprite::createWithSpriteFrame(frame);
    } else {
        // Without the frame picture a plain node of fixed size takes its place, anchored in the
        // middle, so title and rows are laid out by the same sums.
        _frame = engine::Node::create();
        _frame->setContentSize(FALLBACK_FRAME);
        _frame->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    _frame->setName("frame");
    _frame->setCascadeOpacityEnabled(true);
    _frame->setPosition(size.width / 2, size.height / 2 - 10);
    addChild(_frame, 0);
    const engine::Size fs = _frame->getContentSize();
    if (auto title = engine::Label::createWithTTF(TITLE, FONT, 42)) {
        title->setName("title");
        title->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2));
        title->setPosition(fs.width / 2, fs.height - 96);
        _frame->addChild(title, 2);
    }
    if (auto icon = Lirana::FrameLookup::fromName("aero-icon-missions.png")) {
        auto sprite = engine::Sprite::createWithSpriteFrame(icon);
        sprite->setName("icon");
        sprite->setPosition(fs.width / 2, fs.height);
        _frame->addChild(sprite, 2);
    }
}
