/*
 * Draws the eggs taken in a level and flies a copy of each newly taken one from where it was to
 * the bar. `init` checks the animation before it touches the HUD, then adds the bar and the
 * standing eggs; `updateEggs` reads the count from PlayerManager, so the count has to be raised
 * before the call. Both displays start a flight through `launch`, which records the sprite in
 * `_flying` so that `stop` can reach it. The HUD node owns the sprites and these objects hold weak
 * references, so a lost node turns later calls into no-ops.
 */
#include "hud/egg_display.hpp"

#include <algorithm>

#include "data/animation_manager.hpp"
#include "data/data_error.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/actions/animate.hpp"
#include "game/driver/game_trace.hpp"
#include "lirana/frame_lookup.hpp"
#include "lirana/visible_view.hpp"
#include "mirel/animations/action_builder.hpp"
#include "progression/player_manager.hpp"

using Lirana::VisibleView;
using Mirel::Animations::SequenceBuilder;

namespace {
constexpr float EGG_SCALE = 0.75f;
// Growing and flying run one after the other, so an egg reaches its place 0.6 seconds after
// `updateEggs`.
constexpr float GROW_SECONDS = 0.3f;
constexpr float FLY_SECONDS = 0.3f;

// Halts the actions of the node and its descendants but removes nothing: an egg stopped in
// mid-flight stays where it is until its parent goes.
void stopTree(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    for (const auto& child : node->getChildren()) stopTree(child.get());
}
}  // namespace

EggDisplay::~EggDisplay() = default;

// The middle of the span from 245 right of the left edge to 185 left of the right edge: with an
// origin of 0 and a width of 960 it is 245 + 530 / 2 = 510.
float EggDisplay::barX() { return VisibleView::_x + 245 + (VisibleView::_width - 430) / 2; }

// Slots sit on the bar: the top of the visible area, wherever its origin is.
float EggDisplay::barY() { return VisibleView::_maxY - 48; }

// Both `init` methods ignore the result, so a missing bar frame costs the bar and not the eggs.
bool EggDisplay::addBar(engine::Node* hud) {
    engine::RefPtr<engine::SpriteFrame> frame = Lirana::FrameLookup::fromName(BAR_FRAME);
    if (!frame) {
        reportDataError(BAR_FRAME, "hud", "no such frame; the egg bar is not drawn");
        return false;
    }
    engine::RefPtr<engine::Sprite> bar = engine::Sprite::createWithSpriteFrame(frame);
    bar->setPosition(engine::Vec2(barX(), barY()));
    hud->addChild(bar, 0);
    return true;
}

engine::RefPtr<engine::Sprite> EggDisplay::firstFrame(const std::string& animation) {
    AnimationProperty* property = AnimationManager::getInstance()->getAnimation(animation);
    // The empty check must come before `front()`, which is undefined on an empty list.
    if (!property || property->getFrames().empty()) {
        reportDataError(AnimationManager::FILE_NAME, animation, "no such egg animation; no eggs are shown");
        return nullptr;
    }
    engine::RefPtr<engine::SpriteFrame> frame = Lirana::FrameLookup::fromName(property->getFrames().front());
    if (!frame) {
        reportDataError(AnimationManager::FILE_NAME, animation, "its first frame is missing; no eggs are shown");
        return nullptr;
    }
    return engine::Sprite::createWithSpriteFrame(frame);
}

engine::RefPtr<engine::Sprite> EggDisplay::launch(const engine::Vec2& from) {
    engine::Node* hud = _hud.get();
    engine::RefPtr<engine::Sprite> egg = hud ? firstFrame(_animation) : nullptr;
    if (!egg) return nullptr;
    egg->setPosition(hud->convertToNodeSpace(from));
    // Nearly a point and fully transparent, the start values for the fade and scale that the
    // callers run.
    egg->setScale(0.01f);
    egg->setOpacity(0);
    hud->addChild(egg, 2);
    // Landed eggs have removed themselves, so their dead references are dropped here and the list
    // does not grow with each egg taken.
    std::erase_if(_flying, [](const engine::WeakRef<engine::Node>& n) { return !n.get(); });
    _flying.emplace_back(egg.get());
    return egg;
}

bool NormalEggDisplay::init(const std::string& animation, engine::Node* hud) {
    _animation = animation;
    _hud = engine::WeakRef<engine::Node>(hud);
    // A trial sprite, thrown away at once: an unknown animation fails before anything is added,
    // and the loop below can use `firstFrame` unchecked.
    if (!hud || !firstFrame(animation)) return false;
    addBar(hud);
    for (int i = 0; i < SLOTS; ++i) {
        engine::RefPtr<engine::Sprite> slot = firstFrame(animation);
        // The middle slot is on the bar's centre, the others 80 to either side.
        slot->setPosition(engine::Vec2(barX() + 80 * (i - 1), barY()));
        slot->setScale(EGG_SCALE);
        slot->setOpacity(DIM);
        hud->addChild(slot, 1);
        _slots[i] = engine::WeakRef<engine::Sprite>(slot.get());
    }
    return true;
}

void NormalEggDisplay::updateEggs(const engine::Vec2& from) {
    const int n = PlayerManager::getInstance()->getEggs();
    if (n <= 0) return;
    // With five eggs this is 3, so the index `lit - 1` stays within the slots; the early return
    // above keeps it from being -1.
    const int lit = std::min(n, SLOTS);
    for (int i = 0; i < lit; ++i) {
        engine::Sprite* slot = _slots[i].get();
        // Full slots are left alone. One still fading is below 255 and starts its fade again from
        // the opacity it has.
        if (!slot || slot->getOpacity() == 255) continue;
        slot->stopAllActions();
        SequenceBuilder(slot).fadeTo(0.5f, 255).add(AnimationManager::getInstance()->createAction(_animation)).run();
    }
    engine::Sprite* target = _slots[lit - 1].get();
    engine::RefPtr<engine::Sprite> egg = target ? launch(from) : nullptr;
    if (!egg) return;
    // Every egg ends at the slot of its count and goes: a fourth one must not stay on the screen.
    SequenceBuilder(egg.get())
        .beginSpawn()
        .fadeIn(GROW_SECONDS)
        .scaleTo(GROW_SECONDS, EGG_SCALE)
        .done()
        .add(engine::MoveTo::create(FLY_SECONDS, target->getPosition()))
        .removeSelf()
        .run(FLIGHT_TAG);
    GameTrace::event("hud eggs " + describe());
}

void NormalEggDisplay::stop() {
    for (auto& slot : _slots) stopTree(slot.get());
    for (auto& egg : _flying) stopTree(egg.get());
}

// Two eggs taken read as "[1,1,0]"; a slot whose sprite is gone reads 0.
std::string NormalEggDisplay::describe() const {
    std::string out = "[";
    for (int i = 0; i < SLOTS; ++i) {
        // A slot on its way to full shows as lit: the runner reports what the count has decided.
        engine::Sprite* slot = _slots[i].get();
        const bool lit = slot && (slot->getOpacity() == 255 || slot->getNumberOfRunningActions() > 0);
        out += (i ? "," : "") + std::string(lit ? "1" : "0");
    }
    return out + "]";
}

bool SpecialEggDisplay::init(const std::string& animation, engine::Node* hud) {
    _animation = animation;
    _hud = engine::WeakRef<engine::Node>(hud);
    engine::RefPtr<engine::Sprite> egg = hud ? firstFrame(animation) : nullptr;
    if (!egg) return false;
    addBar(hud);
    egg->setPosition(engine::Vec2(barX() - 16, barY()));
    // The property is not checked for null because `firstFrame` has just found it under the same
    // name.
    if (auto frames = AnimationManager::getInstance()->getAnimation(animation)->getEngineAnimation())
        egg->runAction(engine::RepeatForever::create(engine::Animate::create(frames)));
    hud->addChild(egg, 1);
    _egg = engine::WeakRef<engine::Sprite>(egg.get());

    engine::RefPtr<engine::Label> counter = engine::Label::createWithTTF("0", FONT, 32);
    // The counter is optional: without it the egg is still shown and taken eggs still fly to it.
    if (!counter) return true;
    counter->setTextColor(engine::Color4B::WHITE);
    counter->enableOutline(engine::Color4B(0, 134, 225, 255), 2);
    // Anchored at its left edge, so more digits extend to the right, away from the egg.
    counter->setAnchorPoint(engine::Vec2(0, 0.5f));
    counter->setPosition(engine::Vec2(barX() + 16, barY()));
    hud->addChild(counter, 1);
    _counter = engine::WeakRef<engine::Label>(counter.get());
    return true;
}

void SpecialEggDisplay::updateEggs(const engine::Vec2& from) {
    engine::Sprite* target = _egg.get();
    engine::RefPtr<engine::Sprite> egg = target ? launch(from) : nullptr;
    if (!egg) return;
    // The callback runs later, when the label may be gone, so it holds a weak reference.
    engine::WeakRef<engine::Label> counter = _counter;
    SequenceBuilder(egg.get())
        .beginSpawn()
        .fadeIn(GROW_SECONDS)
        .scaleTo(GROW_SECONDS, EGG_SCALE)
        .done()
        .add(engine::MoveTo::create(FLY_SECONDS, target->getPosition()))
        .delay(0.2f)
        .fadeOut(0.1f)
        .call([counter] {
            engine::Label* label = counter.get();
            if (!label) return;
            // Read on arrival, 0.3 + 0.3 + 0.2 + 0.1 = 0.9 seconds after the call: if a second egg
            // was counted meanwhile, the first one already shows 2.
            label->setString(std::to_string(PlayerManager::getInstance()->getEggs()));
            GameTrace::event("hud eggs " + label->getString());
        })
        .removeSelf()
        .run(FLIGHT_TAG);
}

// The standing egg's endless animation is not stopped here; HudDriver halts it with the rest of
// the HUD tree.
void SpecialEggDisplay::stop() {
    stopTree(_counter.get());
    for (auto& egg : _flying) stopTree(egg.get());
}

std::string SpecialEggDisplay::describe() const {
    engine::Label* counter = _counter.get();
    return "\"" + (counter ? counter->getString() : std::string()) + "\"";
}
