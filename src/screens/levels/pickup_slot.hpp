#pragma once

#include <string>

#include "engine/scene/label.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"
#include "lirana/button.hpp"
#include "lirana/touch_protocol.hpp"

class PickupCard;
class PickupProperty;

// One of the cabinet's three places for a shop item going into the attempt. Stock moves a unit at a
// time between the slot and the card it came from: an item in a slot has left the profile's stock.
// A tap gives one unit back.
class PickupSlot : public engine::Node, public Lirana::TouchProtocol {
public:
    static constexpr float SLOT_SIZE = 100;
    static constexpr float ICON_SIZE = 90;
    static constexpr const char* AMOUNT_LABEL_FONT = "Roboto-Bold.ttf";
    static constexpr float AMOUNT_LABEL_FONT_SIZE = 24;

    static engine::RefPtr<PickupSlot> create();

    // The first unit of `item`, taken from `card`.
    void onPickupAdded(PickupProperty* item, PickupCard* card);
    void onPickupIncremented();
    void onPickupDecremented();
    // Gives the last unit back and empties the slot; nothing on an empty slot.
    void onPickupRemoved();
    // What a tap on the slot does.
    void onTap();
    // Empty at once, the stock left as it is: for when the units have gone elsewhere.
    void clear();

    bool isEmpty() const { return _item == nullptr; }
    PickupProperty* getItem() const { return _item; }
    int getAmount() const { return _amount; }
    PickupCard* getCard() const { return _card.get(); }
    engine::Sprite* getPicture() const { return _picture.get(); }
    engine::Label* getAmountLabel() const { return _amountLabel.get(); }
    Lirana::Button* getButton() const { return _button.get(); }

    bool isTouchEnabled() const override;
    void setTouchEnabled(bool enabled) override;

private:
    PickupSlot() = default;
    bool init() override;
    void pulseLabel();
    void trace() const;

    PickupProperty* _item = nullptr;  // the catalogue owns it
    int _amount = 0;
    engine::RefPtr<PickupCard> _card;
    engine::RefPtr<engine::Sprite> _picture;
    engine::RefPtr<engine::Label> _amountLabel;
    engine::RefPtr<Lirana::Button> _button;
};
