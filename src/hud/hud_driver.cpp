#include "hud/hud_driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/profile_manager.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/scene/label.hpp"
#include "lirana/visible_view.hpp"
#include "mirel/animations/action_builder.hpp"
#include "progression/player_manager.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"

using Lirana::VisibleView;
using Mirel::Animations::SequenceBuilder;

namespace {

const engine::Color4B HUD_BROWN(128, 77, 30, 255);
constexpr int LOW_TIME_SECONDS = 5;

engine::RefPtr<engine::Label> hudLabel(const char* name, float size, int outline, const engine::Vec2& anchor,
                                       const engine::Vec2& position) {
    engine::RefPtr<engine::Label> label = engine::Label::createWithTTF("0", HudDriver::FONT, size);
    if (!label) return nullptr;
    label->setName(name);
    label->setTextColor(engine::Color4B::WHITE);
    label->enableOutline(HUD_BROWN, outline);
    label->enableShadow(HUD_BROWN, engine::Size(0, -2));
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

// The label shows `text` after the delay unless it is gone by then.
void showLater(engine::Label* label, std::string text) {
    engine::WeakRef<engine::Label> weak(label);
    SequenceBuilder(label)
        .delay(HudDriver::DELAYED_CHANGE_SECONDS)
        .call([weak, text] {
            if (engine::Label* l = weak.get()) l->setString(text);
        })
        .run(HudDriver::DELAYED_CHANGE_TAG);
}

}  // namespace

void HudDriver::initElements(engine::Node* parent) {
    // A second build in the same place replaces the first; another scene keeps its own display.
    if (engine::Node* old = _node.get(); old && old->getParent() == parent) old->removeFromParent();
    clean();
    if (!parent) return;
    engine::RefPtr<engine::Node> node = engine::Node::create();
    node->setName(NODE_NAME);
    parent->addChild(node);
    _node = engine::WeakRef<engine::Node>(node.get());

    const float x0 = VisibleView::_x, maxX = VisibleView::_maxX, maxY = VisibleView::_maxY;
    const float livesY = maxY - 90;
    auto add = [&](engine::WeakRef<engine::Label>& slot, engine::RefPtr<engine::Label> label) {
        if (!label) return;
        node->addChild(label);
        slot = engine::WeakRef<engine::Label>(label.get());
    };
    add(_coins, hudLabel("coins", 18, 1, engine::Vec2(0, 1), engine::Vec2(x0 + 80, maxY - 4)));
    add(_lives, hudLabel("lives", 16, 2, engine::Vec2(0, 0.5f), engine::Vec2(x0 + 110, livesY)));
    add(_shurikens, hudLabel("shurikens", 16, 1, engine::Vec2(0, 0.5f), engine::Vec2(x0 + 220, livesY)));
    add(_eggs, hudLabel("eggs", 16, 1, engine::Vec2(0, 0.5f), engine::Vec2(x0 + 320, livesY)));
    add(_time, hudLabel("time", 18, 1, engine::Vec2(0.5f, 0.5f), engine::Vec2(maxX - 130, maxY - 38)));
}

void HudDriver::updateEggs(const engine::Vec2& from) {
    engine::Label* eggs = _eggs.get();
    if (!eggs) return;
    flyTo(eggs, from, "egg-fx");
    eggs->setString(std::to_string(PlayerManager::getInstance()->getEggs()));
}

void HudDriver::showCoinFx(const engine::Vec2& from) { flyTo(_coins.get(), from, "coin-fx"); }

void HudDriver::showShurikenFx(const engine::Vec2& from) { flyTo(_shurikens.get(), from, "shuriken-fx"); }

void HudDriver::flyTo(engine::Label* counter, const engine::Vec2& from, const char* name) {
    engine::Node* node = _node.get();
    if (!node || !counter) return;
    engine::RefPtr<engine::Label> mark =
        hudLabel(name, 16, 1, engine::Vec2(0.5f, 0.5f), node->convertToNodeSpace(from));
    if (!mark) return;
    mark->setString("+");
    node->addChild(mark);
    mark->runAction(engine::Sequence::create(engine::MoveTo::create(DELAYED_CHANGE_SECONDS, counter->getPosition()),
                                             engine::RemoveSelf::create()));
}

void HudDriver::start() {
    _shownShurikens = PlayerManager::getInstance()->getShurikens();
    updateLives();
    if (engine::Label* coins = _coins.get()) coins->setString(std::to_string(PlayerManager::getInstance()->getCoins()));
    updateShurikens();
    updateScore();
}

void HudDriver::clean() {
    _node = engine::WeakRef<engine::Node>();
    _time = _lives = _coins = _shurikens = _eggs = engine::WeakRef<engine::Label>();
    _shownShurikens = 0;
}

void HudDriver::updateTime(float secondsLeft) {
    engine::Label* label = _time.get();
    if (!label) return;
    // NaN and negative both read as no time left.
    const int s = secondsLeft > 0 ? static_cast<int>(std::min(secondsLeft, 1e7f)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    label->setString(text);
    if (s <= LOW_TIME_SECONDS) {
        SequenceBuilder(label).scaleTo(0.05f, 2).scaleTo(0.75f, 1).run();
    }
}

void HudDriver::updateLives() {
    if (engine::Label* label = _lives.get()) label->setString(std::to_string(PlayerManager::getInstance()->getLives()));
}

void HudDriver::updateCoins() {
    if (engine::Label* label = _coins.get()) showLater(label, std::to_string(PlayerManager::getInstance()->getCoins()));
}

void HudDriver::updateShurikens() {
    const int count = PlayerManager::getInstance()->getShurikens();
    const bool grew = count > _shownShurikens;
    _shownShurikens = count;
    engine::Label* label = _shurikens.get();
    if (!label) return;
    if (!grew) {
        label->setString(std::to_string(count));
        return;
    }
    // A throw meanwhile must not be undone by the late change: the smaller count wins.
    engine::WeakRef<engine::Label> weak(label);
    SequenceBuilder(label)
        .delay(DELAYED_CHANGE_SECONDS)
        .call([weak, count] {
            if (engine::Label* l = weak.get())
                l->setString(std::to_string(std::min(count, PlayerManager::getInstance()->getShurikens())));
        })
        .run(DELAYED_CHANGE_TAG);
}

void HudDriver::vibrateDevice() {
    if (!ProfileManager::getInstance()->getVibration()) return;
    NativeMessageUtils::sendMessage(NativeMessages::VIBRATE_DEVICE, DataValue::Null);
}
