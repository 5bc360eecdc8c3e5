/*
 * Holds units of one item and mirrors each change on the card they came from: a unit added here is
 * taken off the card, and a unit given back is returned to it. The item, amount and card are set
 * and reset together, and a null item is what marks the slot as empty. That state changes at once,
 * while the picture and label catch up through short animations. Each new animation first stops
 * the running ones, so quick taps cannot leave an old sequence working against a new one.
 */
#include "screens/levels/pickup_slot.hpp"

#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "game/driver/game_trace.hpp"
#include "lirana/frame_lookup.hpp"
#include "progression/pickup_property.hpp"
#include "screens/levels/pickup_card.hpp"

namespace {

constexpr float HIDDEN_SCALE = 0.01f;

engine::RefPtr<engine::ActionInterval> eased(const engine::RefPtr<engine::ActionInterval>& a) {
    return engine::EaseQuadOut::create(a);
}

}  // namespace

engine::RefPtr<PickupSlot> PickupSlot::create() {
    engine::RefPtr<PickupSlot> slot(new PickupSlot());
    if (!slot->init()) return nullptr;
    return slot;
}

bool PickupSlot::init() {
    if (!Node::init()) return false;
    setContentSize(engine::Size(SLOT_SIZE, SLOT_SIZE));
    setCascadeOpacityEnabled(true);
    const engine::Vec2 centre(SLOT_SIZE / 2, SLOT_SIZE / 2);

    _picture = engine::Sprite::create();
    _picture->setName("picture");
    _picture->setPosition(centre);
    _picture->setVisible(false);
    _picture->setOpacity(0);
    _picture->setScale(HIDDEN_SCALE);
    addChild(_picture, 1);

    _amountLabel = engine::Label::createWithTTF("0", AMOUNT_LABEL_FONT, AMOUNT_LABEL_FONT_SIZE);
    // The label is required: create returns null without it, which is why later methods use it
    // unchecked.
    if (!_amountLabel) return false;
    _amountLabel->setName("amount");
    _amountLabel->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2));
    _amountLabel->setPosition(SLOT_SIZE, 88);
    _amountLabel->setVisible(false);
    _amountLabel->setScale(HIDDEN_SCALE);
    addChild(_amountLabel, 3);

    // The slot owns the button, so the delegate holds the slot weakly to avoid a cycle.
    engine::WeakRef<PickupSlot> weak(this);
    _button = Lirana::Button::create(Lirana::Button::createSimpleDelegate([weak] {
        if (PickupSlot* s = weak.get()) s->onTap();
    }));
    _button->setName("tap");
    _button->setContentSize(engine::Size(SLOT_SIZE, SLOT_SIZE));
    _button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _button->setPosition(centre);
    // Sits above the picture and label and covers the whole slot, so a tap anywhere on it counts.
    addChild(_button, 4);
    return true;
}

// Expects an empty slot: the previous item and amount are overwritten, not given back. The card
// should have a unit in stock, as its count stops at zero while the amount here becomes 1
// regardless.
void PickupSlot::onPickupAdded(PickupProperty* item, PickupCard* card) {
    if (!item || !card) return;
    _item = item;
    _amount = 1;
    _card = card;
    card->onAmountDecremented();

    _picture->stopAllActions();
    if (auto frame = Lirana::FrameLookup::fromName(item->getImage())) _picture->setSpriteFrame(frame);
    const float width = _picture->getContentSize().width;
    // Fits the icon to ICON_SIZE by width, after the frame is set so that the new width is
    // measured. A 120 wide frame gets 90 / 120 = 0.75; a zero width falls back to 1 to avoid the
    // division.
    const float scale = width > 0 ? ICON_SIZE / width : 1;
    _picture->setVisible(true);
    _picture->runAction(
        engine::Spawn::create(eased(engine::FadeIn::create(0.2f)), eased(engine::ScaleTo::create(0.2f, scale))));

    _amountLabel->stopAllActions();
    _amountLabel->setString("1");
    _amountLabel->setOpacity(0);
    _amountLabel->setScale(HIDDEN_SCALE);
    // Takes 0.5 seconds in all: a 0.1 delay, a 0.2 fade while still tiny, then 0.2 of growth to
    // full size.
    _amountLabel->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::Show::create(),
                                                     engine::FadeIn::create(0.2f), engine::ScaleTo::create(0.2f, 1)));
    trace();
}

void PickupSlot::onPickupIncremented() {
    if (isEmpty()) return;
    ++_amount;
    _card->onAmountDecremented();
    pulseLabel();
    trace();
}

void PickupSlot::onPickupDecremented() {
    // The last unit cannot leave this way; it goes through onPickupRemoved, which also empties the
    // slot.
    if (isEmpty() || _amount < 2) return;
    --_amount;
    _card->onAmountIncremented();
    pulseLabel();
    trace();
}

void PickupSlot::onPickupRemoved() {
    if (isEmpty()) return;
    // Has to run before _card is cleared below.
    _card->onAmountIncremented();
    _item = nullptr;
    _amount = 0;
    _card = nullptr;
    _picture->stopAllActions();
    // The slot already counts as empty while the picture shrinks away over 0.3 seconds. An item
    // added in that time stops this sequence, so its Hide cannot hide the new picture.
    _picture->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f),
        engine::Spawn::create(engine::FadeOut::create(0.2f), engine::ScaleTo::create(0.2f, HIDDEN_SCALE)),
        engine::Hide::create()));
    _amountLabel->stopAllActions();
    _amountLabel->setVisible(false);
    trace();
}

void PickupSlot::onTap() {
    if (isEmpty()) return;
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    // With 3 units a tap leaves 2; with 1 it empties the slot.
    if (_amount < 2)
        onPickupRemoved();
    else
        onPickupDecremented();
}

// Does not touch the card, so the profile's stock keeps its value. The picture returns to its
// initial hidden state without animation.
void PickupSlot::clear() {
    _item = nullptr;
    _amount = 0;
    _card = nullptr;
    _picture->stopAllActions();
    _picture->setVisible(false);
    _picture->setOpacity(0);
    _picture->setScale(HIDDEN_SCALE);
    _amountLabel->stopAllActions();
    _amountLabel->setVisible(false);
}

bool PickupSlot::isTouchEnabled() const { return _button->isTouchEnabled(); }

void PickupSlot::setTouchEnabled(bool enabled) { _button->setTouchEnabled(enabled); }

void PickupSlot::pulseLabel() {
    _amountLabel->setString(std::to_string(_amount));
    _amountLabel->stopAllActions();
    // Stopping the entrance sequence may have left the label hidden or half faded, so both are
    // restored before the pulse.
    _amountLabel->setVisible(true);
    _amountLabel->setOpacity(255);
    _amountLabel->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.1f, 1.1f), eased(engine::ScaleTo::create(0.2f, 1))));
}

void PickupSlot::trace() const {
    // Drops the first four characters of the node's name, so "slot2" is logged as "2"; a name of
    // four or fewer is logged whole.
    const std::string number = getName().size() > 4 ? getName().substr(4) : getName();
    GameTrace::event("slot " + number + " " + (_item ? _item->getId() + " " + std::to_string(_amount) : "empty"));
}
