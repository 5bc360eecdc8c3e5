/*
 * Builds a level's heads-up display under a scene node and keeps its numbers in step with
 * PlayerManager. The order is `initElements`, which creates the elements with placeholder text,
 * then `start`, which fills in the counts, then the update calls, then `clean`. Counts are read
 * from PlayerManager at the time of a call, so callers change the count first. Gains in coins and
 * shurikens appear after a delay equal to the particles' flight, other changes at once. The scene
 * owns the nodes and Impl holds weak references, so updates do nothing once the scene is gone.
 */
#include "hud/hud_driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/fx/particle_system.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "hud/egg_display.hpp"
#include "hud/pickup_button.hpp"
#include "lirana/frame_lookup.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/visible_view.hpp"
#include "mirel/animations/action_builder.hpp"
#include "progression/level_manager.hpp"
#include "progression/level_property.hpp"
#include "progression/pickup_property.hpp"
#include "progression/player_manager.hpp"
#include "services/game_services.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"

using Lirana::VisibleView;
using Mirel::Animations::SequenceBuilder;

namespace {

const engine::Color4B HUD_BROWN(128, 77, 30, 255);
// Inclusive: the label pulses at 5 and on down to 0.
constexpr int LOW_TIME_SECONDS = 5;

// The "0" is a placeholder until the first update. The name is what `show` writes to the trace,
// and null comes back when the label cannot be created.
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

// Changes the text, and tells a trace when it is new.
void show(engine::Label* label, const std::string& text) {
    // Equal text is dropped, so repeated updates within the same second or with the same count
    // leave no extra trace events.
    if (!label || label->getString() == text) return;
    label->setString(text);
    GameTrace::event("hud " + label->getName() + " " + text);
}

// Stopping a sequence also cancels the callback waiting in it, so a delayed label change does not
// run after this.
void stopTree(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    for (const auto& child : node->getChildren()) stopTree(child.get());
}

template <typename T>
T* held(const engine::WeakRef<T>& ref) {
    return ref.get();
}

}  // namespace

// What the driver knows of the current display. The elements belong to the HUD node, which belongs
// to the scene; only the egg display object is owned here.
class HudDriver::Impl {
public:
    engine::WeakRef<engine::Node> node;
    engine::WeakRef<engine::Label> time, lives, coins, shurikens;
    engine::WeakRef<Lirana::TiledButton> pause, missions;
    std::vector<engine::WeakRef<PickupButton>> items;
    // Null when the level's egg could not be built; users check it first.
    std::unique_ptr<EggDisplay> eggs;
    // The count last handled, not the text on the label, which can be up to a second behind after
    // a gain.
    int shownShurikens = 0;
    // Built for a level that has not started: a clean now is the previous level's.
    bool awaitingStart = false;

    // Leaves `node` and `awaitingStart` to the callers, and the elements themselves stay in the
    // scene.
    void forget() {
        time = lives = coins = shurikens = engine::WeakRef<engine::Label>();
        pause = missions = engine::WeakRef<Lirana::TiledButton>();
        items.clear();
        eggs.reset();
        shownShurikens = 0;
    }
    // Has to run before `forget` and before `node` is cleared, since it reaches the actions
    // through both.
    void stopPending() {
        if (eggs) eggs->stop();
        stopTree(node.get());
    }
    void addFixed(engine::Node* hud);
    void addFrame(engine::Node* hud, const char* frame, const engine::Vec2& anchor, const engine::Vec2& at);
    void addButtons(engine::Node* hud);
    void addEggDisplay(engine::Node* hud);
    void addItems(engine::Node* hud);
    void flyTo(engine::Label* counter, const engine::Vec2& from, const char* effect);
};

// A missing frame is logged and skipped, so the rest of the display is still built.
void HudDriver::Impl::addFrame(engine::Node* hud, const char* frame, const engine::Vec2& anchor,
                               const engine::Vec2& at) {
    engine::RefPtr<engine::SpriteFrame> f = Lirana::FrameLookup::fromName(frame);
    if (!f) {
        reportDataError(frame, "hud", "no such frame; not drawn");
        return;
    }
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrame(f);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    hud->addChild(sprite, 0);
}

void HudDriver::Impl::addFixed(engine::Node* hud) {
    const float x0 = VisibleView::_x, maxX = VisibleView::_maxX, maxY = VisibleView::_maxY;
    // Lives and shurikens share this row, centred on it vertically by their 0.5 anchors.
    const float livesY = maxY - 90;
    // The slot stays empty when the label could not be made, and later updates then skip it.
    auto add = [hud](engine::WeakRef<engine::Label>& slot, engine::RefPtr<engine::Label> label) {
        if (!label) return;
        hud->addChild(label);
        slot = engine::WeakRef<engine::Label>(label.get());
    };
    addFrame(hud, COIN_BAR, engine::Vec2(0, 1), engine::Vec2(x0 + 10, maxY - 10));
    add(coins, hudLabel("coins", 18, 1, engine::Vec2(0, 1), engine::Vec2(x0 + 80, maxY - 4)));
    add(lives, hudLabel("lives", 16, 2, engine::Vec2(0, 0.5f), engine::Vec2(x0 + 110, livesY)));
    add(shurikens, hudLabel("shurikens", 16, 1, engine::Vec2(0, 0.5f), engine::Vec2(x0 + 220, livesY)));
    addEggDisplay(hud);
    addFrame(hud, TIME_BAR, engine::Vec2(1, 1), engine::Vec2(maxX - 50, maxY - 16));
    // Anchored at its centre, so the low-time pulse swells around the middle of the text.
    add(time, hudLabel("time", 18, 1, engine::Vec2(0.5f, 0.5f), engine::Vec2(maxX - 130, maxY - 38)));
}

void HudDriver::Impl::addEggDisplay(engine::Node* hud) {
    // The level manager is used only if one already exists; with no manager or no current level
    // the normal eggs are shown.
    LevelProperty* level = LevelManager::peekInstance() ? LevelManager::getInstance()->getCurrentLevel() : nullptr;
    const std::string name = level && !level->getEgg().empty() ? level->getEgg() : EggDisplay::NORMAL_EGG;
    // The name picks the kind: "hud-egg", also the fallback for an empty name, gives three slots,
    // and another name gives one egg with a counter.
    if (name == EggDisplay::NORMAL_EGG)
        eggs = std::make_unique<NormalEggDisplay>();
    else
        eggs = std::make_unique<SpecialEggDisplay>();
    // A failed `init` leaves no egg display: `updateEggs` then does nothing and `describe` prints
    // null.
    if (!eggs->init(name, hud)) eggs.reset();
}

void HudDriver::Impl::addButtons(engine::Node* hud) {
    // Makes one button. The press handler captures by value because it outlives this call, and it
    // looks up the game driver on each press, so without one the click still sounds and is still
    // logged.
    auto make = [hud](const char* normal, const char* pressed, const char* event, void (GameDriver::*act)()) {
        engine::RefPtr<Lirana::TiledButton> button = Lirana::TiledButton::createWithSpriteFrameName(
            normal, pressed, Lirana::Button::createSimpleDelegate([=] {
                SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
                if (GameDriver* driver = GameDriver::peekInstance()) (driver->*act)();
                GameServices::logEvent(event);
            }));
        if (!button) {
            reportDataError(normal, "hud", "no such frame; the button is left out");
            return engine::WeakRef<Lirana::TiledButton>();
        }
        hud->addChild(button);
        button->setTouchEnabled(true);
        return engine::WeakRef<Lirana::TiledButton>(button.get());
    };
    pause = make(PAUSE_NORMAL, PAUSE_PRESSED, "BTN_PAUSE", &GameDriver::pauseGame);
    if (Lirana::TiledButton* b = pause.get()) {
        b->setAnchorPoint(engine::Vec2(1, 1));
        b->setPosition(engine::Vec2(VisibleView::_maxX - 10, VisibleView::_maxY - 10));
    }
    missions = make(MISSIONS_NORMAL, MISSIONS_PRESSED, "BTN_MISSIONS", &GameDriver::showMissions);
    // Placed 90 right of and 90 below the time label, whose centre is at (maxX - 130, maxY - 38).
    if (Lirana::TiledButton* b = missions.get())
        b->setPosition(engine::Vec2(VisibleView::_maxX - 130 + 90, VisibleView::_maxY - 38 - 90));
}

void HudDriver::Impl::addItems(engine::Node* hud) {
    std::vector<engine::RefPtr<PickupButton>> row;
    // An item for which no button can be made is skipped and takes no room in the row.
    for (const auto& instance : PlayerManager::getInstance()->getPickups())
        if (engine::RefPtr<PickupButton> b = PickupButton::create(instance.get())) row.push_back(b);
    if (row.empty()) return;
    float measured = 0;
    // Measures the buttons before the last, each with its gap: three buttons 80 wide give 2 * (80
    // + 24) = 208, and a single one gives 0.
    for (size_t i = 0; i + 1 < row.size(); ++i)
        measured += row[i]->getContentSize().width * row[i]->getScale() + ITEM_MEASURE_GAP;
    float x = (VisibleView::_width - measured) / 2;
    for (const auto& b : row) {
        // With the anchor in the corner, `x` is the button's left edge, which the advance at the
        // end of the loop relies on.
        b->setAnchorPoint(engine::Vec2(0, 0));
        b->setPosition(engine::Vec2(x, VisibleView::_y + 20));
        hud->addChild(b);
        b->setTouchEnabled(true);
        items.emplace_back(b.get());
        // The content size does not include the scale, so it is multiplied in to get the width on
        // screen.
        x += b->getContentSize().width * b->getScale() + ITEM_LAYOUT_GAP;
    }
}

void HudDriver::Impl::flyTo(engine::Label* counter, const engine::Vec2& from, const char* effect) {
    engine::Node* hud = node.get();
    if (!hud || !counter) return;
    const DataMap& description = DataIndexManager::getInstance().getParticleData(effect);
    // An empty description means an unknown effect; it ends in the same report as a failed
    // creation.
    engine::RefPtr<engine::ParticleSystem> fx =
        description.empty() ? nullptr : engine::ParticleSystem::createWithDictionary(description);
    if (!fx) {
        reportDataError("Data/index.edt", std::string("particles.") + effect, "no such particle effect; not shown");
        return;
    }
    // `from` is a screen position, while the effect and the counter are both children of the HUD
    // node, so it is converted to that node's space before the flight.
    fx->setPosition(hud->convertToNodeSpace(from));
    hud->addChild(fx, 1);
    GameTrace::event(std::string("hud ") + effect);
    // The flight lasts as long as the delay in `updateCoins` and `updateShurikens`, so when both
    // are called together the particles arrive as the number changes. The effect then removes
    // itself.
    fx->runAction(engine::Sequence::create(engine::MoveTo::create(DELAYED_CHANGE_SECONDS, counter->getPosition()),
                                           engine::RemoveSelf::create()));
}

HudDriver::HudDriver() : _impl(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
HudDriver::~HudDriver() = default;

// A null parent only lets go of the earlier display. Otherwise the new node is attached first and
// then filled, and the labels keep their placeholder until `start`.
void HudDriver::initElements(engine::Node* parent) {
    // A second build in the same place replaces the first; another scene keeps its own display.
    _impl->stopPending();
    // Must come before `forget` and the reset of `node`, after which the old node could not be
    // found.
    if (engine::Node* old = _impl->node.get(); old && old->getParent() == parent) old->removeFromParent();
    _impl->forget();
    _impl->node = engine::WeakRef<engine::Node>();
    if (!parent) return;
    engine::RefPtr<engine::Node> node = engine::Node::create();
    node->setName(NODE_NAME);
    parent->addChild(node);
    _impl->node = engine::WeakRef<engine::Node>(node.get());
    _impl->addFixed(node.get());
    _impl->addButtons(node.get());
    _impl->addItems(node.get());
    // Keeps the display through a `clean` that comes before `start`.
    _impl->awaitingStart = true;
}

void HudDriver::start() {
    _impl->awaitingStart = false;
    // Set to the current count first, so that `updateShurikens` below sees no growth and shows the
    // number at once instead of a second later.
    _impl->shownShurikens = PlayerManager::getInstance()->getShurikens();
    updateLives();
    // Written directly, because `updateCoins` would leave the placeholder up for a second.
    show(_impl->coins.get(), std::to_string(PlayerManager::getInstance()->getCoins()));
    updateShurikens();
    updateScores();
}

void HudDriver::clean() {
    // A restart builds the next display before the old level is cleaned: that one stays.
    if (_impl->awaitingStart) return;
    // The node is not removed: it stays in its scene, with its actions halted, until the scene
    // lets it go.
    _impl->stopPending();
    _impl->forget();
    _impl->node = engine::WeakRef<engine::Node>();
}

void HudDriver::updateTime(float secondsLeft) {
    engine::Label* label = _impl->time.get();
    if (!label) return;
    // NaN and negative both read as no time left.
    const int s = secondsLeft > 0 ? static_cast<int>(std::min(secondsLeft, 1e7f)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    show(label, text);
    // Runs on each call in the last seconds, changed text or not. The pulse takes 0.05 + 0.75 =
    // 0.8 seconds, so with one call a second it is over before the next.
    if (s <= LOW_TIME_SECONDS) SequenceBuilder(label).scaleTo(0.05f, 2).scaleTo(0.75f, 1).run();
}

void HudDriver::updateLives() { show(_impl->lives.get(), std::to_string(PlayerManager::getInstance()->getLives())); }

void HudDriver::updateCoins() {
    engine::Label* label = _impl->coins.get();
    if (!label) return;
    engine::WeakRef<engine::Label> weak(label);
    // Fixed now, unlike the shuriken count, which is compared with the current one when the delay
    // ends.
    const std::string text = std::to_string(PlayerManager::getInstance()->getCoins());
    SequenceBuilder(label)
        .delay(DELAYED_CHANGE_SECONDS)
        .call([weak, text] { show(weak.get(), text); })
        .run(DELAYED_CHANGE_TAG);
}

void HudDriver::updateShurikens() {
    const int count = PlayerManager::getInstance()->getShurikens();
    const bool grew = count > _impl->shownShurikens;
    // Updated before the label is checked, so the next comparison is right even when there is no
    // label.
    _impl->shownShurikens = count;
    engine::Label* label = _impl->shurikens.get();
    if (!label) return;
    if (!grew) {
        show(label, std::to_string(count));
        return;
    }
    // A throw meanwhile must not be undone by the late change: the smaller count wins.
    engine::WeakRef<engine::Label> weak(label);
    SequenceBuilder(label)
        .delay(DELAYED_CHANGE_SECONDS)
        .call([weak, count] {
            // If a pickup raised the count to 8 and a throw then made it 7, the label already
            // shows 7 and min(8, 7) keeps it. If the count rose to 9 instead, this shows 8 and
            // leaves the 9 to that pickup's own change.
            show(weak.get(), std::to_string(std::min(count, PlayerManager::getInstance()->getShurikens())));
        })
        .run(DELAYED_CHANGE_TAG);
}

void HudDriver::updateEggs(const engine::Vec2& from) {
    if (_impl->eggs) _impl->eggs->updateEggs(from);
}

void HudDriver::showCoinFx(const engine::Vec2& from) { _impl->flyTo(_impl->coins.get(), from, COIN_FX); }

void HudDriver::showShurikenFx(const engine::Vec2& from) { _impl->flyTo(_impl->shurikens.get(), from, SHURIKEN_FX); }

// Static and independent of the display, so it works without a HUD.
void HudDriver::vibrateDevice() {
    if (!ProfileManager::getInstance()->getVibration()) return;
    NativeMessageUtils::sendMessage(NativeMessages::VIBRATE_DEVICE, DataValue::Null);
}

engine::Node* HudDriver::getNode() const { return held(_impl->node); }
engine::Label* HudDriver::getTimeLabel() const { return held(_impl->time); }
engine::Label* HudDriver::getLivesLabel() const { return held(_impl->lives); }
engine::Label* HudDriver::getCoinsLabel() const { return held(_impl->coins); }
engine::Label* HudDriver::getShurikensLabel() const { return held(_impl->shurikens); }
// The egg display object can outlive its sprites when the scene goes without a `clean`, so it is
// handed out only while the node exists.
EggDisplay* HudDriver::getEggDisplay() const { return _impl->node.get() ? _impl->eggs.get() : nullptr; }
Lirana::TiledButton* HudDriver::getPauseButton() const { return held(_impl->pause); }
Lirana::TiledButton* HudDriver::getMissionsButton() const { return held(_impl->missions); }

// Buttons that have gone from the scene are left out, so the list can be shorter than the row that
// was built.
std::vector<PickupButton*> HudDriver::getPickupButtons() const {
    std::vector<PickupButton*> out;
    for (const auto& b : _impl->items)
        if (PickupButton* p = b.get()) out.push_back(p);
    return out;
}

std::string HudDriver::describe() const {
    if (!_impl->node.get()) return "";
    auto text = [](engine::Label* l) { return "\"" + (l ? l->getString() : std::string()) + "\""; };
    // The egg part is added without quotes because each egg display writes its own: brackets for
    // the slots, a quoted string for the counter.
    std::string out = "{\"coins\":" + text(getCoinsLabel()) + ",\"lives\":" + text(getLivesLabel()) +
                      ",\"shurikens\":" + text(getShurikensLabel()) + ",\"time\":" + text(getTimeLabel()) +
                      ",\"eggs\":" + (_impl->eggs ? _impl->eggs->describe() : std::string("null")) + ",\"items\":{";
    bool first = true;
    for (PickupButton* b : getPickupButtons()) {
        // Entries after the first begin with a comma. The amount comes from the item instance, not
        // from what the button shows.
        out += (first ? "\"" : ",\"") + b->getInstance()->getItem()->getId() +
               "\":" + std::to_string(b->getInstance()->getAmount());
        first = false;
    }
    return out + "}}";
}
