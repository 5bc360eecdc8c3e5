/*
 * Builds and runs the dialog shown after a won level. create() hands out a layer only if init()
 * could build the frame, title, dimmed eggs, reward rows and buttons; nothing moves at that stage.
 * present() then starts the sound, panel, lights and egg pops, either at once or after a missions
 * dialog has closed. The button, missions and share callbacks hold weak references to the layer,
 * so one that comes late finds nothing to act on. Lights and eggs are found again by the names
 * they got when built, so the building and animating code must agree on those names.
 */
#include "screens/win_layer.hpp"

#include <string>

#include "data/data_index_manager.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/fx/particle_system.hpp"
#include "lirana/visible_view.hpp"
#include "progression/mission_property.hpp"
#include "progression/player_manager.hpp"
#include "screens/missions_layer.hpp"
#include "services/game_services.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"

using Lirana::VisibleView;

namespace ResultLights {

void add(engine::Node& layer) {
    for (const char* name : {"light1", "light2"}) {
        auto light = engine::Sprite::createWithSpriteFrame(
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName("aero-winlight.png"));
        // Both lights use the same picture, so there is no point in trying the second when the
        // first fails; start() skips lights it cannot find.
        if (!light) return;
        light->setName(name);
        light->setPosition(VisibleView::_centerX, VisibleView::_centerY);
        // Invisible and at a tenth of its size until start() grows and fades it in.
        light->setOpacity(0);
        light->setScale(0.1f);
        layer.addChild(light, 0);
    }
}

void start(engine::Node& layer) {
    float turn = 360;
    for (const char* name : {"light1", "light2"}) {
        engine::Node* light = layer.getChildByName(name);
        if (!light) continue;
        // One full turn in three seconds, repeated. The sign flips after each light found, so
        // light1 turns by 360 and light2 by -360 and they cross each other.
        auto spin = engine::RepeatForever::create(engine::RotateBy::create(3, turn));
        spin->setTag(DialogLayer::ANIMATION_TAG + 1);
        // Growing and fading to about half opacity run together. The endless spin is started by
        // the closing CallFunc instead of being a step of the sequence, because such a step would
        // never finish.
        light->runAction(
            engine::Sequence::create(engine::Spawn::create(engine::ScaleTo::create(DialogLayer::ANIMATION_SECONDS, 1),
                                                           engine::FadeTo::create(DialogLayer::ANIMATION_SECONDS, 128)),
                                     engine::CallFunc::create([light, spin] { light->runAction(spin); })));
        turn = -turn;
    }
}

}  // namespace ResultLights

const char* WinLayer::titleFor(int eggs) {
    static const char* const titles[] = {"Cheers!", "Good!", "Well Done!", "Excellent!"};
    // A count outside 0 to 3 gets the general title instead of reading past the table: 0 gives
    // "Cheers!", 3 gives "Excellent!", 4 or -1 gives "Level Cleared".
    return eggs >= 0 && eggs <= 3 ? titles[eggs] : TITLE;
}

engine::RefPtr<WinLayer> WinLayer::create(EndActions actions, MissionFlags earlier) {
    engine::RefPtr<WinLayer> layer(new WinLayer());
    if (!layer->init(std::move(actions), earlier)) return nullptr;
    return layer;
}

bool WinLayer::init(EndActions actions, MissionFlags earlier) {
    if (!initDialog("aero-frame-win.png", engine::Vec2(VisibleView::_centerX, VisibleView::_centerY),
                    engine::Color4B(0, 0, 0, 128)))
        return false;
    _actions = std::move(actions);
    _earlier = earlier;
    PlayerManager* player = PlayerManager::getInstance();
    for (const auto& m : player->getMissions()) {
        const int i = m->getIndex();
        // An index outside the earlier flags counts as not completed before. A single mission that
        // is complete now and was not then is enough to put the missions dialog first.
        const bool before = i >= 0 && i < int(earlier.size()) && earlier[size_t(i)];
        if (m->isCompleted() && !before) _missionsFirst = true;
    }
    ResultLights::add(*this);
    engine::Node& panel = *getPanel();
    const float w = panel.getContentSize().width;
    setTitle(titleFor(player->getEggs()), engine::Vec2(w / 2, 415), {.size = 28, .shadow = true});
    // The eggs form a fan around the panel's middle: the centre one sits 20 higher, the outer two
    // lean 30 degrees to opposite sides.
    const engine::Vec2 eggAt[] = {{w / 2 - 120, 520}, {w / 2, 540}, {w / 2 + 120, 520}};
    const float eggTurn[] = {-30, 0, 30};
    for (int i = 0; i < 3; ++i) {
        if (auto egg = addPicture(panel, "icon-egg-big.png", eggAt[i])) {
            egg->setName("egg" + std::to_string(i));
            egg->setRotation(eggTurn[i]);
            egg->setScale(0.8f);
            // Half opacity is how an egg that was not collected stays; popEggs() raises the
            // collected ones to 255. A missing picture only leaves that egg out.
            egg->setOpacity(128);
        }
    }
    layoutRewards(panel);

    // Wraps a way out of the dialog: the event is logged, then the layer closes with the chosen
    // action. The event name is kept as a bare pointer, so it must outlive the button, as a
    // literal does.
    auto leave = [this](const std::function<void()>& then, const char* event) {
        return [weak = engine::WeakRef<WinLayer>(this), then, event] {
            GameServices::logEvent(event);
            if (WinLayer* l = weak.get()) l->close(then);
        };
    };
    // Not wrapped in once() like the ways out, since sharing can be repeated; _shareEnabled guards
    // against a press while a share is still running.
    addButton("share", BTN_SHARE, "Share", engine::Vec2(w / 2 + 110, 250), engine::KeyCode::S,
              [weak = engine::WeakRef<WinLayer>(this)] {
                  if (WinLayer* l = weak.get()) l->share();
              });
    addButton("restart", BTN_RESTART, "Restart", engine::Vec2(w / 2 - 180, 100), engine::KeyCode::R,
              once(leave(_actions.restart, "BTN_WIN_RESTART")));
    // Button and back key get the same action, so going back leads to the levels and logs the same
    // event.
    auto levels = once(leave(_actions.levels, "BTN_WIN_LEVELS"));
    addButton("levels", BTN_LEVELS, "Levels", engine::Vec2(w / 2, 60), engine::KeyCode::L, levels);
    addButton("next", BTN_NEXT, "Next", engine::Vec2(w / 2 + 180, 100), engine::KeyCode::ENTER,
              once(leave(_actions.next, "BTN_WIN_NEXT")));
    setBackAction(levels);
    return true;
}

void WinLayer::layoutRewards(engine::Node& panel) {
    PlayerManager* player = PlayerManager::getInstance();
    const float w = panel.getContentSize().width;
    const DialogLayer::TextStyle amount{
        .size = 20, .outlineWidth = 1, .shadow = true, .shadowColor = engine::Color4B(0, 0, 0, 128)};
    // Builds one reward row and returns its number label, which only the coins row keeps, because
    // share() changes that number later.
    auto slot = [&](const char* name, float y, const char* icon, float iconX, int value) {
        engine::RefPtr<engine::Node> holder = addPicture(panel, "aero-slot-reward.png", engine::Vec2(w / 2 - 30, y));
        // Without the background picture a plain node takes its place, so the icon and number
        // still have a parent.
        if (!holder) {
            holder = engine::Node::create();
            holder->setPosition(w / 2 - 90, y);
            panel.addChild(holder, 1);
        }
        holder->setName(std::string(name) + "-slot");
        const float iconY = holder->getContentSize().height / 2;
        addPicture(*holder, icon, engine::Vec2(iconX, iconY));
        auto label = addText(*holder, name, std::to_string(value), engine::Vec2(40, iconY + 10), amount);
        // Anchored at its left edge, so a longer number grows to the right, away from the icon.
        label->setAnchorPoint(engine::Vec2(0, 0.5f));
        return label;
    };
    _shownCoins = player->getCoinsGained();
    _coins = slot("coins", 280, "icon-coins.png", 0, _shownCoins);
    slot("pp", 220, "icon-pp.png", 10, player->getPowerPoints());
    addPicture(panel, "aero-icon-addcoins.png", engine::Vec2(w / 2 + 160, 280));
}

void WinLayer::present() {
    if (!_missionsFirst) {
        startPresentation();
        return;
    }
    // The win panel waits, taking no input, until the missions dialog closes.
    engine::WeakRef<WinLayer> weak(this);
    auto missions = MissionsLayer::create(
        [weak] {
            if (WinLayer* l = weak.get()) l->startPresentation();
        },
        true, _earlier);
    // With no missions dialog there is no closing callback to wait for, so the win panel has to
    // start here.
    if (!missions) {
        startPresentation();
        return;
    }
    missions->show();
}

void WinLayer::startPresentation() {
    SoundDriver::getInstance()->playSound(SoundDriver::WIN);
    setShown();
    openPanel();
    ResultLights::start(*this);
    popEggs();
}

void WinLayer::popEggs() {
    const int eggs = PlayerManager::getInstance()->getEggs();
    for (int i = 0; i < 3 && i < eggs; ++i) {
        engine::Node* egg = getPanel()->getChildByName("egg" + std::to_string(i));
        if (!egg) continue;
        // Egg i waits i * 0.5 + 0.1 seconds, so the starts are 0.1, 0.6 and 1.1. Each pop lasts
        // 0.3 + 0.2 seconds, so one egg settles just as the next begins.
        egg->runAction(engine::Sequence::create(
            engine::DelayTime::create(float(i) * 0.5f + 0.1f),
            engine::Spawn::create(
                engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.5f), engine::ScaleTo::create(0.2f, 0.8f)),
                engine::FadeTo::create(0.5f, 255))));
    }
}

void WinLayer::share() {
    if (!_shareEnabled) return;
    GameServices::logEvent("BTN_WIN_SHARE");
    // Paid once per dialog, whatever the share's outcome. With 250 coins gained the bonus is 12,
    // and with 39 or 0 it is 1. The profile receives only the bonus here, while the label shows
    // gain and bonus together, 262 in the first case.
    if (!_bonusPaid) {
        _bonusPaid = true;
        const int bonus = shareBonus(PlayerManager::getInstance()->getCoinsGained());
        ProfileManager* profile = ProfileManager::getInstance();
        profile->getGold().setValue(profile->getGold().getValue() + bonus);
        profile->save();  // a reward is saved when given
        _shownCoins += bonus;
        _coins->setString(std::to_string(_shownCoins));
        const DataMap& fx = DataIndexManager::getInstance().getParticleData("mobdying.plist");
        if (auto effect = fx.empty() ? nullptr : engine::ParticleSystem::createWithDictionary(fx)) {
            effect->setAutoRemoveOnFinish(true);
            // The label's position is relative to its parent, so the effect is added to that same
            // parent.
            effect->setPosition(_coins->getPosition());
            _coins->getParent()->addChild(effect, 5);
        }
    }
    // Cleared before the action runs, because the action may answer before it returns. Clearing it
    // afterwards would overwrite that answer and leave the button disabled.
    _shareEnabled = false;
    if (engine::Node* b = getButton("share")) b->setOpacity(128);
    if (!_actions.share) {
        _shareEnabled = true;
        return;
    }
    // Whatever the post's fate, share works again once it is over.
    _actions.share([weak = engine::WeakRef<WinLayer>(this)](bool) {
        if (WinLayer* l = weak.get()) {
            l->_shareEnabled = true;
            if (engine::Node* b = l->getButton("share")) b->setOpacity(255);
        }
    });
}

void WinLayer::onEnter() {
    DialogLayer::onEnter();
    if (ProfileManager::getInstance()->getAds()) GameServices::setBannerVisible(true);
    // The empty handler makes the reply count as expected; without one receiveMessage() would log
    // it as unhandled. A name holds one callback, so this replaces any other registered for it.
    NativeMessageUtils::getInstance()->addCallback(NativeMessages::TWITTER_SHARE_CALLBACK, [](const DataValue&) {});
}

void WinLayer::onExit() {
    GameServices::setBannerVisible(false);
    if (NativeMessageUtils* bridge = NativeMessageUtils::getInstance())
        bridge->removeCallback(NativeMessages::TWITTER_SHARE_CALLBACK);
    DialogLayer::onExit();
}
