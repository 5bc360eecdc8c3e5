#pragma once

#include <functional>

#include "engine/scene/label.hpp"
#include "engine/scene/node.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/touch_group.hpp"
#include "lirana/touch_protocol.hpp"

class PickupProperty;

// A shop item's row in the cabinet's list: its picture, name, description and the profile's stock,
// with EQUIP while there is stock and BUY (with the price) when there is none.
class PickupCard : public engine::Node, public Lirana::TouchProtocol {
public:
    using Callback = std::function<void(PickupCard*)>;
    static constexpr const char* FONT = "ComicSansMS-Bold.ttf";

    static engine::RefPtr<PickupCard> create(PickupProperty* item, Callback equip, Callback buy);

    PickupProperty* getItem() const { return _item; }
    // One unit more (or less) in the profile's stock, shown on the card.
    void onAmountIncremented();
    void onAmountDecremented();
    // The stock shown again from the profile.
    void refresh() { setStock(getStock()); }
    // The buttons' delegates: they act on release, and only while visible.
    bool onClickEquip(Lirana::Button* button, engine::Touch* touch, Lirana::TouchPhase phase);
    bool onClickBuy(Lirana::Button* button, engine::Touch* touch, Lirana::TouchPhase phase);

    int getStock() const;
    engine::Label* getStockLabel() const { return _stock.get(); }
    Lirana::TiledButton* getEquipButton() const { return _equip.get(); }
    Lirana::TiledButton* getBuyButton() const { return _buy.get(); }

    bool isTouchEnabled() const override { return _group->isTouchEnabled(); }
    void setTouchEnabled(bool enabled) override { _group->setTouchEnabled(enabled); }

private:
    PickupCard() = default;
    bool init(PickupProperty* item, Callback equip, Callback buy);
    void addTexts(const engine::Size& size);
    engine::RefPtr<Lirana::TiledButton> addButton(const char* name, const engine::Size& size,
                                                  Lirana::Button::SingleTouchDelegate delegate);
    void addBuyCaption();
    void setStock(int stock);
    bool click(Lirana::Button* button, engine::Touch* touch, Lirana::TouchPhase phase, const Callback& callback);

    PickupProperty* _item = nullptr;  // the catalogue owns it
    Callback _onEquip, _onBuy;
    engine::RefPtr<Lirana::TouchGroup> _group;
    engine::RefPtr<engine::Label> _stock;
    engine::RefPtr<Lirana::TiledButton> _equip, _buy;
};
