/*
 * Shows the hands, texts and picture that teach a move, and takes them away when the player
 * performs it or time runs out. Each hint sits in a named slot of the driver's data. Showing fills
 * slots through hold(), which starts an expiry timer on the node, and jumps and attacks empty them
 * through remove(). Both ways out clear the slot before the node fades, so a hint leaves only
 * once.
 */
#include "game/encounters/tutorial_hints.hpp"

#include "data/image_factory.hpp"
#include "data/value_map_utils.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/main_game_scene.hpp"
#include "game/encounters/message_banner.hpp"
#include "game/level/map_layer.hpp"
#include "hud/controls/control_handle.hpp"
#include "hud/controls/custom_control_handle.hpp"
#include "lirana/visible_view.hpp"

using Lirana::ValueMapUtils;
using Lirana::VisibleView;

namespace {
using Hints = GameDriverData::TutorialHintNodes;
using Slot = engine::RefPtr<engine::Node> Hints::*;

enum class Button { Jump, Fire, Right };

// Where the hand points: the scene's touch control, or the default layout while it has none.
engine::Vec2 buttonPosition(Button b) {
    MainGameScene* scene = MainGameScene::getCurrentInstance();
    if (ControlHandle* handle = scene ? scene->getControlHandle() : nullptr) {
        switch (b) {
            case Button::Jump: return handle->getJumpButtonPosition();
            case Button::Fire: return handle->getFireButtonPosition();
            default: return handle->getRightButtonPosition();
        }
    }
    CustomControlHandle::Coords coords;
    // Before the touch control exists, the hand still needs a sensible place, so the default
    // coordinates are loaded on each call.
    CustomControlHandle::loadDefaultConfig(coords);
    switch (b) {
        case Button::Jump: return coords.position[CustomControlHandle::JUMP];
        case Button::Fire: return coords.position[CustomControlHandle::FIRE];
        default: return coords.position[CustomControlHandle::RIGHT];
    }
}

void fadeAway(engine::Node* node, float seconds) {
    node->runAction(engine::Sequence::create(engine::FadeOut::create(seconds), engine::RemoveSelf::create()));
}

// Takes the hint out of its slot (so it goes once) and fades it away.
void remove(GameDriver& d, Slot slot, float seconds) {
    // The local reference keeps the node alive once the slot is empty. A second call finds null
    // and stops there, which lets callers remove hints without knowing whether they are shown.
    engine::RefPtr<engine::Node> node = std::move(d.getData().tutorial.*slot);
    d.getData().tutorial.*slot = nullptr;
    if (!node) return;
    // Ends the expiry timer and the hand's endless motion, which would otherwise run on beside the
    // fade.
    node->stopAllActions();
    fadeAway(node.get(), seconds);
}

// Holds the hint in its slot until it expires; a hint already there (the jump hand of an earlier
// step) goes first.
void hold(GameDriver& d, Slot slot, const engine::RefPtr<engine::Node>& node) {
    remove(d, slot, TutorialHints::EXPIRED_FADE);
    d.getData().tutorial.*slot = node;
    engine::WeakRef<GameDriver> self(&d);
    // Used only for comparison. A strong reference here would form a cycle, with the node owning
    // the action and the action owning the node.
    engine::Node* raw = node.get();
    auto forget = [self, slot, raw] {
        GameDriver* driver = self.get();
        // Clears the slot only if it still holds this node, so a newer hint in the same slot is
        // kept.
        if (driver && (driver->getData().tutorial.*slot).get() == raw) driver->getData().tutorial.*slot = nullptr;
    };
    // The slot is forgotten before the fade, so a jump or attack during the fade finds it empty
    // and does not start the fade again.
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(TutorialHints::HINT_SECONDS), engine::CallFunc::create(forget),
        engine::FadeOut::create(TutorialHints::EXPIRED_FADE), engine::RemoveSelf::create()));
}

void addHand(GameDriver& d, engine::Scene* scene, Slot slot, Button button) {
    engine::RefPtr<engine::Sprite> hand = ImageFactory::createImage(TutorialHints::HAND);
    if (!hand) return;
    hand->setPosition(buttonPosition(button) + engine::Vec2(30, -30));
    scene->addChild(hand, TutorialHints::Z_ORDER);
    hold(d, slot, hand);
    // Moves 10 units up and left, then back, every half second with no net drift. It runs beside
    // the expiry sequence and ends when the node is removed.
    hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(0.25f, engine::Vec2(-10, 10)), engine::MoveBy::create(0.25f, engine::Vec2(10, -10)))));
}

// Rises from the given point to the height upTo while fading in. The anchor is the lower right
// corner, so longer texts grow to the left: in step 2 the right edge stays 200 left of maxX while
// y goes from -20 to 80.
void addMessage(GameDriver& d, engine::Scene* scene, Slot slot, const std::string& text, const engine::Vec2& from,
                float upTo) {
    engine::RefPtr<engine::Label> label = engine::Label::createWithTTF(text, MessageBanner::FONT, 32);
    if (!label) return;
    label->setAnchorPoint(engine::Vec2(1, 0));
    label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2));
    label->setPosition(from);
    label->setOpacity(0);
    scene->addChild(label, TutorialHints::Z_ORDER);
    hold(d, slot, label);
    label->runAction(
        engine::Spawn::create(engine::FadeIn::create(0.5f), engine::MoveTo::create(0.5f, engine::Vec2(from.x, upTo))));
}

void addPicture(GameDriver& d, const DataMap& m) {
    MapLayer* layer = d.getMapLayer();
    RenderComponent* render = d.getData().getRender(d.getHero());
    engine::RefPtr<engine::Sprite> picture = ImageFactory::createImage(TutorialHints::DOUBLE_JUMP_PICTURE);
    // All parts are checked before anything is added, so a missing one means no picture and an
    // untouched slot.
    if (!layer || !render || !render->getNode() || !picture) return;
    picture->setAnchorPoint(engine::Vec2(0, 0));
    // Placed at the hero's current x, with the height taken from the data in units of 48: y = 5
    // gives 240.
    picture->setPosition(engine::Vec2(render->getNode()->getPositionX(), ValueMapUtils::tryGetFloat("y", m, 0) * 48));
    // Added to the map layer rather than the scene, because its position is in level coordinates,
    // unlike the hands and texts.
    layer->addChild(picture, 5);
    hold(d, &Hints::doubleJumpPicture, picture);
}
}  // namespace

void TutorialHints::show(GameDriver& d, int step, const DataMap& m) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // Other steps have nothing to show here; the check also keeps them out of the default case
    // below, which is step 4.
    if (!scene || step < 2 || step > 4) return;
    const std::string text = ValueMapUtils::tryGetString("msg", m, "");
    const float maxX = VisibleView::_maxX;
    switch (step) {
        case 2:
            addPicture(d, m);
            addHand(d, scene, &Hints::jumpHand, Button::Jump);
            addMessage(d, scene, &Hints::doubleJumpMessage, text, engine::Vec2(maxX - 200, -20), 80);
            return;
        case 3:
            addHand(d, scene, &Hints::fireHand, Button::Fire);
            addMessage(d, scene, &Hints::attackMessage, text, engine::Vec2(maxX - 160, -100), 200);
            // Stops the hero's walking while the attack is explained.
            d.go(MoveDirection::NONE);
            return;
        default:
            addMessage(d, scene, &Hints::runJumpMessage, text, engine::Vec2(maxX - 200, -60), 80);
            // Shares its slot with the hand of step 2; hold() fades out one that is still there.
            addHand(d, scene, &Hints::jumpHand, Button::Jump);
            addHand(d, scene, &Hints::rightHand, Button::Right);
            // The attack hints of step 3 go even if the player never attacked.
            remove(d, &Hints::fireHand, EXPIRED_FADE);
            remove(d, &Hints::attackMessage, EXPIRED_FADE);
            return;
    }
}

// Moving right is tested first: a double jump while moving right completes the run-and-jump hints
// and leaves the double-jump picture and text in place. A single jump on the spot removes nothing.
void TutorialHints::onJump(GameDriver& d, bool movingRight, bool doubleJumped) {
    if (movingRight) {
        remove(d, &Hints::jumpHand, COMPLETED_FADE);
        remove(d, &Hints::rightHand, COMPLETED_FADE);
        remove(d, &Hints::runJumpMessage, COMPLETED_FADE);
    } else if (doubleJumped) {
        remove(d, &Hints::jumpHand, COMPLETED_FADE);
        remove(d, &Hints::doubleJumpPicture, COMPLETED_FADE);
        remove(d, &Hints::doubleJumpMessage, COMPLETED_FADE);
    }
}

// Can be called on any attack, since empty slots are ignored.
void TutorialHints::onAttack(GameDriver& d) {
    remove(d, &Hints::fireHand, COMPLETED_FADE);
    remove(d, &Hints::attackMessage, COMPLETED_FADE);
}
