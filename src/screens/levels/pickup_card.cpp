/*
 * Builds one shop row and keeps its two buttons in step with the profile's stock of the item. The
 * count has no copy in the card: each change reads it from ProfileManager, writes the new value
 * back, then updates the label and swaps which button is visible. EQUIP and BUY share one place on
 * the row, so visibility decides which of them a release may trigger. Both taps pass through a
 * common check before the callback given at creation runs. The card itself neither charges a price
 * nor fills a slot; that is left to those callbacks.
 */
#include "screens/levels/pickup_card.hpp"

#include <climits>
#include <string>

#include "data/data_error.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/scene/sprite.hpp"
#include "lirana/frame_lookup.hpp"
#include "progression/pickup_property.hpp"

namespace {

constexpr const char* BACKGROUND = "aero-slot-item.png";
constexpr const char* BUTTON_NORMAL = "aero-btnbuy-normal.png";
constexpr const char* BUTTON_PRESSED = "aero-btnbuy-pressed.png";
// Stands in for the background's size when its frame is missing, so the texts and buttons still
// have a row to be placed on.
constexpr engine::Size FALLBACK_SIZE(620, 100);
// Used only to work out a button's position when the button reports no width; the button's own
// size is not changed by it.
constexpr engine::Size FALLBACK_BUTTON(150, 64);
constexpr float DESCRIPTION_SIZE = 20;
const engine::Color4B SHADOW(0, 0, 0, 255);
const engine::Color4B OUTLINE(0, 0, 0, 128);

// Gives null for an empty name or an unknown frame. Callers test the result and leave that picture
// out, so missing art does not stop the card from being built.
engine::RefPtr<engine::Sprite> frameSprite(const std::string& name) {
    engine::RefPtr<engine::SpriteFrame> frame = name.empty() ? nullptr : Lirana::FrameLookup::fromName(name);
    return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

// Coins and gems have fixed icons, whatever image the item itself names.
std::string pictureOf(const PickupProperty& item) {
    if (item.getType() == PickupClass::Coin) return "icon-coins.png";
    if (item.getType() == PickupClass::Gem) return "icon-gems.png";
    return item.getImage();
}

}  // namespace

engine::RefPtr<PickupCard> PickupCard::create(PickupProperty* item, Callback equip, Callback buy) {
    engine::RefPtr<PickupCard> card(new PickupCard());
    // The null test has to come first, because init reads the item's id without checking it.
    if (!item || !card->init(item, std::move(equip), std::move(buy))) return nullptr;
    return card;
}

bool PickupCard::init(PickupProperty* item, Callback equip, Callback buy) {
    if (!Node::init()) return false;
    _item = item;
    _onEquip = std::move(equip);
    _onBuy = std::move(buy);
    // Must exist before addButton runs, which adds each button to this group; the card's touch
    // switch also goes straight to it.
    _group = Lirana::TouchGroup::create("card-" + item->getId());
    setName("card-" + item->getId());
    setCascadeOpacityEnabled(true);

    engine::Size size = FALLBACK_SIZE;
    if (auto background = frameSprite(BACKGROUND)) {
        background->setName("background");
        background->setAnchorPoint(engine::Vec2(0, 0));
        size = background->getContentSize();
        addChild(background, 0);
    }
    setContentSize(size);
    if (auto picture = frameSprite(pictureOf(*item))) {
        picture->setName("picture");
        picture->setAnchorPoint(engine::Vec2(0, 0));
        picture->setPosition(12, 8);
        addChild(picture, 1);
    }
    addTexts(size);

    // The card owns the buttons and they hold these delegates, so a strong reference here would
    // form a cycle and keep the card alive for good. Once the card is gone the delegates return
    // false.
    engine::WeakRef<PickupCard> weak(this);
    _equip = addButton("equip", size, [weak](Lirana::Button* b, engine::Touch* t, Lirana::TouchPhase p) {
        PickupCard* c = weak.get();
        return c ? c->onClickEquip(b, t, p) : false;
    });
    _buy = addButton("buy", size, [weak](Lirana::Button* b, engine::Touch* t, Lirana::TouchPhase p) {
        PickupCard* c = weak.get();
        return c ? c->onClickBuy(b, t, p) : false;
    });
    // setStock uses both buttons unchecked, so a card lacking either one is given up here and
    // create returns null.
    if (!_equip || !_buy) return false;
    if (auto caption = engine::Label::createWithTTF("EQUIP", FONT, 24)) {
        caption->setName("caption");
        caption->enableOutline(OUTLINE, 2);
        const engine::Size bs = _equip->getContentSize();
        caption->setPosition(bs.width / 2, 5 + bs.height / 2);
        _equip->addChild(caption, 1);
    }
    addBuyCaption();
    // Comes last because it needs the label and both buttons. It replaces the placeholder "0" and
    // leaves just one button showing; a negative stored count is written back as zero.
    setStock(getStock());
    return true;
}

void PickupCard::addTexts(const engine::Size& size) {
    if (auto name = engine::Label::createWithTTF(_item->getName(), FONT, 24)) {
        name->setName("name");
        name->setTextColor(engine::Color4B(255, 255, 0, 255));
        name->enableShadow(SHADOW, engine::Size(0, -2));
        name->setAnchorPoint(engine::Vec2(0, 0.5f));
        name->setPosition(150, size.height - 20);
        addChild(name, 1);
    }
    // Smaller than the name: the stand-in font is wide, and two lines of 24 would run into it.
    if (auto text =
            engine::Label::createWithTTF(_item->getDescription(), FONT, DESCRIPTION_SIZE, engine::Size(300, 0))) {
        text->setName("description");
        text->enableShadow(SHADOW, engine::Size(0, -2));
        text->setAnchorPoint(engine::Vec2(0, 0.5f));
        text->setPosition(150, size.height / 2 - 10);
        addChild(text, 1);
    }
    // The label is optional: without it the card still works, and setStock skips the text.
    _stock = engine::Label::createWithTTF("0", FONT, 24);
    if (_stock) {
        _stock->setName("stock");
        _stock->enableShadow(SHADOW, engine::Size(0, -2));
        _stock->setPosition(110, 90);
        addChild(_stock, 2);
    }
}

engine::RefPtr<Lirana::TiledButton> PickupCard::addButton(const char* name, const engine::Size& size,
                                                          Lirana::Button::SingleTouchDelegate delegate) {
    engine::RefPtr<Lirana::TiledButton> button =
        Lirana::TiledButton::createWithSpriteFrameName(BUTTON_NORMAL, BUTTON_PRESSED, std::move(delegate));
    if (!button) {
        reportDataError(BUTTON_NORMAL, "image", "shop card button missing; the card has none");
        return nullptr;
    }
    button->setName(name);
    // With the fallback sizes, a 620 wide row and a 150 wide button give x = 620 - 75 - 20 = 525
    // and y = 50. Both buttons get the same formula, so they overlap.
    const engine::Size bs = button->getContentSize().width > 0 ? button->getContentSize() : FALLBACK_BUTTON;
    button->setPosition(size.width - bs.width / 2 - 20, size.height / 2);
    addChild(button, 3);
    _group->addMember(button.get());
    return button;
}

void PickupCard::addBuyCaption() {
    const engine::Size bs = _buy->getContentSize();
    const float y = 5 + bs.height / 2;
    // Cash items show the gem icon beside the price, others the coin icon. Icon and price are set
    // once here; refresh updates only the stock.
    if (auto icon = frameSprite(_item->isCash() ? "icon-gems.png" : "icon-coins.png")) {
        icon->setName("currency");
        icon->setScale(0.6f);
        icon->setPosition(40, y);
        _buy->addChild(icon, 1);
    }
    if (auto price = engine::Label::createWithTTF(std::to_string(_item->getPrice()), FONT, 28)) {
        price->setName("price");
        price->enableOutline(OUTLINE, 2);
        price->setAnchorPoint(engine::Vec2(0, 0.5f));
        price->setPosition(70, y);
        _buy->addChild(price, 1);
    }
}

int PickupCard::getStock() const { return ProfileManager::getInstance()->getPickupAmount(_item->getId()); }

// The one place where the card changes the stock. Going from 1 to 0 stores 0, hides EQUIP and
// shows BUY; going back to 1 reverses that.
void PickupCard::setStock(int stock) {
    if (stock < 0) stock = 0;
    ProfileManager::getInstance()->setPickupAmount(_item->getId(), stock);
    if (_stock) _stock->setString(std::to_string(stock));
    _equip->setVisible(stock >= 1);
    _buy->setVisible(stock < 1);
}

void PickupCard::onAmountIncremented() {
    const int stock = getStock();
    // At INT_MAX the count stays put, since adding one would overflow a signed int.
    if (stock < INT_MAX) setStock(stock + 1);
}

// At zero this passes -1, which setStock clamps, so the stock stays at 0.
void PickupCard::onAmountDecremented() { setStock(getStock() - 1); }

bool PickupCard::onClickEquip(Lirana::Button* button, engine::Touch* touch, Lirana::TouchPhase phase) {
    return click(button, touch, phase, _onEquip);
}

bool PickupCard::onClickBuy(Lirana::Button* button, engine::Touch* touch, Lirana::TouchPhase phase) {
    return click(button, touch, phase, _onBuy);
}

bool PickupCard::click(Lirana::Button* button, engine::Touch* touch, Lirana::TouchPhase phase,
                       const Callback& callback) {
    // Other phases and hidden buttons still return true but do nothing. The visibility test keeps
    // the hidden one of the two overlapping buttons from acting.
    if (phase != Lirana::TouchPhase::ENDED || !button || !button->isVisible()) return true;
    // A release outside the button cancels the tap. With a null touch there is no position to
    // test, so the click goes ahead.
    if (touch && !button->isInsideBounds(touch)) return true;
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    engine::RefPtr<PickupCard> hold(this);  // the callback may rebuild the list
    // Runs a copy, so the callable lasts through the call even if the card's own callback is
    // replaced meanwhile.
    if (Callback copy = callback) copy(this);
    return true;
}
