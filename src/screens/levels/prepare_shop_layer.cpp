/*
 * Builds the shop page shown before a level and moves units of items between the profile's stock
 * and three slots. init() lays out the play button, frame, hero, slots and item list; the cards
 * then call back into equip() and buy(). A unit in a slot is no longer in the stock:
 * restorePickups() puts it back, while startGame() turns it into a carried item, and both leave
 * the slots empty. The balances live in the profile, and the labels only mirror them through
 * onInventoryUpdated().
 */
#include "screens/levels/prepare_shop_layer.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/data_error.hpp"
#include "data/encrypted_user_default.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "game/driver/game_trace.hpp"
#include "game/driver/main_game_scene.hpp"
#include "lirana/frame_lookup.hpp"
#include "lirana/ui_utils.hpp"
#include "mirel/components/paper_dialog.hpp"
#include "progression/achievement_event.hpp"
#include "progression/achievement_manager.hpp"
#include "progression/level_manager.hpp"
#include "progression/level_property.hpp"
#include "progression/pickup_manager.hpp"
#include "progression/player_manager.hpp"
#include "progression/world_property.hpp"
#include "screens/alert_dialog.hpp"
#include "screens/levels/level_scene.hpp"
#include "screens/levels/pickup_card.hpp"
#include "screens/levels/pickup_slot.hpp"
#include "screens/levels/prepare_missions_layer.hpp"
#include "screens/levels/touch_node.hpp"
#include "screens/shop/shop_layer.hpp"

using engine::RefPtr;
using engine::Vec2;

namespace {

// Used when the frame picture is missing. The list's view is derived from the frame's size, so
// this fallback gives a view of 720 by 380 (600 - 220).
constexpr engine::Size FALLBACK_FRAME(720, 600);
constexpr float PAD_OFFSET = 30, PAD_MARGIN = 60;
// Card 0 stands at y 120, card 1 at 10 and card 2 at -100, so the list grows downward.
constexpr float CARD_X = 30, CARD_TOP = 120, CARD_STEP = 110;
constexpr int SHOP_Z = 100;

RefPtr<engine::Sprite> frameSprite(const std::string& name) {
    RefPtr<engine::SpriteFrame> frame = Lirana::FrameLookup::fromName(name);
    return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

}  // namespace

PrepareShopLayer::PrepareShopLayer() = default;
PrepareShopLayer::~PrepareShopLayer() = default;

// The level and the panel are required: init() reads the panel's size and startGame() dereferences
// the level. The result is null when either is missing or init() fails.
RefPtr<PrepareShopLayer> PrepareShopLayer::create(LevelProperty* level, engine::Label* coins, engine::Label* gems,
                                                  engine::Node* panel, std::function<void()> play) {
    RefPtr<PrepareShopLayer> layer(new PrepareShopLayer());
    if (!level || !panel || !layer->init(level, coins, gems, panel, std::move(play))) return nullptr;
    return layer;
}

// The order matters: the group must exist before members join it, and addFrame() must run before
// addHeroAndSlots() and addList(), which place their parts relative to _frame. A missing frame
// picture or hero is tolerated, but a missing play button makes the whole page fail.
bool PrepareShopLayer::init(LevelProperty* level, engine::Label* coins, engine::Label* gems, engine::Node* panel,
                            std::function<void()> play) {
    if (!Node::init()) return false;
    setName("cabinet");
    _level = level;
    _coins = engine::WeakRef<engine::Label>(coins);
    _gems = engine::WeakRef<engine::Label>(gems);
    _group = Lirana::TouchGroup::create("cabinet");
    const engine::Size size = panel->getContentSize();
    setContentSize(size);
    _play = Lirana::TiledButton::createWithSpriteFrameName("aero-btnresume-normal.png", "aero-btnresume-pressed.png",
                                                           Lirana::Button::createSimpleDelegate(std::move(play)));
    if (!_play) {
        reportDataError("aero-btnresume-normal.png", "image", "play button missing; the level cannot start");
        return false;
    }
    _play->setName("play");
    _play->setPosition(size.width - 80, 80);
    _play->runAction(PrepareMissionsLayer::createPulse());
    addChild(_play, 1);
    _group->addMember(_play.get());
    addFrame(size);
    addHeroAndSlots();
    addList();
    return true;
}

void PrepareShopLayer::addFrame(const engine::Size& size) {
    _frame = frameSprite("aero-frame-shop.png");
    if (!_frame) {
        // An empty node keeps the layout working without the picture. Its centred anchor makes the
        // position set below its middle, the point the hero, slots and list are measured from.
        _frame = engine::Node::create();
        _frame->setContentSize(FALLBACK_FRAME);
        _frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    _frame->setName("frame");
    _frame->setPosition(size.width / 2, size.height / 2);
    addChild(_frame, 0);
    const engine::Size fs = _frame->getContentSize();
    if (auto title = engine::Label::createWithTTF(TITLE, FONT, 42)) {
        title->setName("title");
        title->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2));
        title->setPosition(fs.width / 2, fs.height - 60);
        _frame->addChild(title, 2);
    }
}

void PrepareShopLayer::addHeroAndSlots() {
    const Vec2 at = _frame->getPosition();
    _hero = engine::SkeletonAnimation::createWithJsonFile(HERO_SKELETON, HERO_ATLAS);
    if (_hero) {
        _hero->setName("hero");
        _hero->setAnimation(0, "idle", true);
        _hero->setPosition(at.x - 255, at.y - 270);
        addChild(_hero, 1);
    } else {
        reportDataError(HERO_SKELETON, "skeleton", "hero skeleton not available; the cabinet goes on without it");
    }
    // Offsets from the frame's centre: with the frame at x 570 the slots stand at 490, 655 and
    // 820.
    const float xs[SLOT_COUNT] = {-80, 85, 250};
    for (int i = 0; i < SLOT_COUNT; ++i) {
        RefPtr<PickupSlot> slot = PickupSlot::create();
        // A slot that cannot be created leaves its entry null, so the loops over _slots test the
        // pointer first.
        if (!slot) continue;
        slot->setName("slot" + std::to_string(i + 1));
        slot->setAnchorPoint(Vec2(0.5f, 0.5f));
        slot->setPosition(at.x + xs[i], at.y - 240);
        addChild(slot, 5);
        _group->addMember(slot.get());
        _slots[size_t(i)] = slot;
    }
}

void PrepareShopLayer::addList() {
    const Vec2 at = _frame->getPosition();
    const engine::Size fs = _frame->getContentSize();
    // The holder has a touch group of its own for the list and the cards, and is itself one member
    // of the page's group. The page can therefore switch everything, and the holder the list part
    // alone.
    _holder = TouchNode::create("items");
    addChild(_holder, 2);
    _group->addMember(_holder.get());

    auto content = engine::Node::create();
    content->setName("content");
    const engine::Size view(fs.width, fs.height - 220);
    _list = Lirana::VScrollView::create(view, content);
    _list->setName("list");
    if (RefPtr<engine::Sprite> mask = frameSprite("aero-mask-shop.png")) {
        _list->setUsingStencil(mask);
        mask->setPosition(15, 0);
    }
    addScrollPad(view);
    addCards(*content);
    // The content's size is computed from its children, so the cards have to be in place first,
    // and refresh() follows once the size is final.
    Lirana::UIUtils::calculateContentNodeSize(content.get(), 0, 60);
    _list->refresh();
    _list->setAnchorPoint(Vec2(0.5f, 0.5f));
    _list->setPosition(at.x, at.y + 45);
    _holder->addChild(_list);
    _holder->getGroup()->addMember(_list.get());
}

// Without the thumb there is no scroll pad, and the bar is skipped too. The bar takes its x from
// the thumb, 16 to its right. For a view 380 high the pad's bounds are 60 and 320.
void PrepareShopLayer::addScrollPad(const engine::Size& view) {
    RefPtr<engine::Sprite> thumb = frameSprite("aero-scrollthumb.png");
    if (!thumb) return;
    thumb->setName("scrollthumb");
    _list->setScrollPad(thumb, PAD_OFFSET, false, true);
    if (RefPtr<engine::Sprite> bar = frameSprite("aero-scrollbar.png")) {
        bar->setName("scrollbar");
        bar->setPosition(thumb->getPositionX() + 16, view.height / 2);
        _list->addChild(bar, 0);
    }
    _list->setScrollPadBounds(PAD_MARGIN, view.height - PAD_MARGIN);
}

void PrepareShopLayer::addCards(engine::Node& content) {
    // The page owns the cards, so a strong reference to the page inside their callbacks would form
    // a cycle that keeps both alive.
    engine::WeakRef<PrepareShopLayer> weak(this);
    auto onEquip = [weak](PickupCard* c) {
        if (PrepareShopLayer* l = weak.get()) l->equip(c);
    };
    auto onBuy = [weak](PickupCard* c) {
        if (PrepareShopLayer* l = weak.get()) l->buy(c);
    };
    for (const auto& item : PickupManager::getInstance()->getPickups()) {
        RefPtr<PickupCard> card = PickupCard::create(item.get(), onEquip, onBuy);
        if (!card) continue;
        card->setAnchorPoint(Vec2(0, 0));
        // The row comes from the number of cards made so far, not from the item's index, so an
        // item without a card leaves no gap.
        card->setPosition(CARD_X, CARD_TOP - CARD_STEP * float(_cards.size()));
        content.addChild(card, 1);
        _holder->getGroup()->addMember(card.get());
        _cards.push_back(card);
    }
}

// Does nothing when no scene is running or the shop cannot be created, so callers cannot rely on
// `changed` being called.
void PrepareShopLayer::openShop(int page, std::function<void()> changed) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    RefPtr<ShopLayer> shop = ShopLayer::create(std::move(changed), page);
    if (!shop) return;
    scene->addChild(shop, SHOP_Z);
    shop->show();
}

void PrepareShopLayer::onInventoryUpdated() {
    ProfileManager* profile = ProfileManager::getInstance();
    if (engine::Label* coins = _coins.get()) coins->setString(std::to_string(profile->getGold().getValue()));
    if (engine::Label* gems = _gems.get()) gems->setString(std::to_string(profile->getCash().getValue()));
}

void PrepareShopLayer::restorePickups() {
    ProfileManager* profile = ProfileManager::getInstance();
    for (const auto& slot : _slots) {
        if (!slot || slot->isEmpty()) continue;
        const std::string& id = slot->getItem()->getId();
        // Added in 64 bits and capped, because the sum can exceed an int: 2147483647 in stock plus
        // 2 in the slot stays 2147483647 instead of overflowing.
        const int64_t sum = int64_t(profile->getPickupAmount(id)) + slot->getAmount();
        profile->setPickupAmount(id, int(std::min<int64_t>(sum, INT_MAX)));
        // Refreshed only after the stock is written, so the card can show the new amount.
        if (PickupCard* card = slot->getCard()) card->refresh();
        // Emptied, so a second call cannot give the same units back twice.
        slot->clear();
    }
}

void PrepareShopLayer::startGame() {
    PlayerManager* player = PlayerManager::getInstance();
    ProfileManager* profile = ProfileManager::getInstance();
    for (const auto& slot : _slots) {
        if (!slot || slot->isEmpty()) continue;
        // The slot's units left the stock already; takePickup moves them from the stock into the list.
        PickupProperty* item = slot->getItem();
        const int64_t sum = int64_t(profile->getPickupAmount(item->getId())) + slot->getAmount();
        // With 4 in stock and 2 in the slot the stock becomes 6, from which takePickup() moves 2
        // and leaves 4.
        profile->setPickupAmount(item->getId(), int(std::min<int64_t>(sum, INT_MAX)));
        player->takePickup(item, slot->getAmount());
        slot->clear();
    }
    LevelManager::getInstance()->setCurrentLevel(_level);
    if (WorldProperty* world = _level->getWorld())
        EncryptedUserDefault::saveString(LevelScene::CURRENT_WORLD_KEY, world->getId());
    // Copied into the callback below, so building the game scene does not depend on this page
    // still existing.
    const std::string map = _level->getFilename();
    GameTrace::event("screen game " + _level->getId());
    InterScene::run([map] { return MainGameScene::createScene(ControlMode::CUSTOM, map); },
                    GameApplication::getBatchList("game"), GameApplication::getBatchList("ui"), "game");
}

// Handles only the money: after a true result the caller adds the unit through the card's
// onAmountIncremented(). With a price of 80, a balance of 100 becomes 20, while a balance of 50
// stays as it is and the shop opens.
bool PrepareShopLayer::buyPickup(PickupProperty* item) {
    if (!item) return false;
    ProfileManager* profile = ProfileManager::getInstance();
    EncryptedInt& balance = item->isCash() ? profile->getCash() : profile->getGold();
    // A negative price counts as zero; otherwise the subtraction below would add to the balance.
    const int price = std::max(0, item->getPrice());
    if (balance.getValue() < price) {
        GameTrace::event("shop " + std::to_string(item->isCash() ? ShopLayer::FREE_REWARDS : ShopLayer::COINS));
        engine::WeakRef<PrepareShopLayer> weak(this);
        openShop(item->isCash() ? ShopLayer::FREE_REWARDS : ShopLayer::COINS, [weak] {
            if (PrepareShopLayer* l = weak.get()) l->onInventoryUpdated();
        });
        return false;
    }
    balance.setValue(balance.getValue() - price);
    onInventoryUpdated();
    // Only coins spent are posted as an achievement event; purchases with cash are left out.
    if (!item->isCash()) {
        AchievementEvent spent;
        spent.used[PickupClass::Coin] = price;
        AchievementManager::getInstance()->postEvent(spent);
    }
    GameTrace::event("buy " + item->getId());
    smile();
    return true;
}

// Each call moves one unit. Stock is tested before the slots, so an item that has run out leads to
// the purchase offer even when no slot could take it.
void PrepareShopLayer::equip(PickupCard* card) {
    if (!card || !card->getItem()) return;
    PickupProperty* item = card->getItem();
    if (card->getStock() <= 0) {
        offerPurchase(card);
        return;
    }
    GameTrace::event("equip " + item->getId());
    PickupSlot* slot = slotFor(item);
    if (!slot) {
        AlertDialog::CreateParams params;
        params.message = SLOTS_FULL_MESSAGE;
        params.positiveText = "OK";
        params.positiveCallback = [](AlertDialog* d) { d->dismiss(); };
        if (RefPtr<AlertDialog> alert = AlertDialog::create(std::move(params))) alert->show();
        return;
    }
    // slotFor() gives either an empty slot, which takes the item with its card, or one already
    // holding the item, which only counts up.
    if (slot->isEmpty())
        slot->onPickupAdded(item, card);
    else
        slot->onPickupIncremented();
    smile();
}

void PrepareShopLayer::buy(PickupCard* card) {
    if (!card || !buyPickup(card->getItem())) return;
    // The unit is credited before equip() runs, since equip() offers a purchase again when it
    // finds no stock.
    card->onAmountIncremented();
    equip(card);
}

// Unlike buy(), accepting here only adds the unit to the stock; equipping it takes another step by
// the player.
void PrepareShopLayer::offerPurchase(PickupCard* card) {
    Mirel::Components::PaperDialog::CreateParams params;
    params.font = FONT;
    params.fontSize = 28;
    params.message = NO_STOCK_MESSAGE;
    params.positiveText = "SURE!!!";
    params.negativeText = "NOPE";
    // The answer may come after the page or the card is gone, so both are held weakly and tested
    // again. The dialog is dismissed before buying, because a short balance opens the shop.
    engine::WeakRef<PrepareShopLayer> weak(this);
    engine::WeakRef<PickupCard> weakCard(card);
    params.positiveCallback = [weak, weakCard](Mirel::Components::PaperDialog* d) {
        d->dismiss();
        PrepareShopLayer* l = weak.get();
        PickupCard* c = weakCard.get();
        if (l && c && l->buyPickup(c->getItem())) c->onAmountIncremented();
    };
    params.negativeCallback = [](Mirel::Components::PaperDialog* d) { d->dismiss(); };
    params.cancelCallback = [](Mirel::Components::PaperDialog*) {};
    if (auto dialog = Mirel::Components::PaperDialog::create(params)) dialog->show();
}

// Two passes let a slot already holding the item win over an earlier empty one: with slots empty,
// B, empty, another B goes to slot 2, not slot 1. Items are compared by pointer. Null means that
// no slot is empty and none holds this item.
PickupSlot* PrepareShopLayer::slotFor(PickupProperty* item) const {
    for (const auto& slot : _slots)
        if (slot && slot->getItem() == item) return slot.get();
    for (const auto& slot : _slots)
        if (slot && slot->isEmpty()) return slot.get();
    return nullptr;
}

// The smile plays once and a looping idle is queued behind it on the same track, so the hero does
// not stop on the last frame. A skeleton without a smile keeps its current animation.
void PrepareShopLayer::smile() {
    if (!_hero) return;
    if (_hero->getData().findAnimation("smile")) {
        _hero->setAnimation(0, "smile", false);
        _hero->addAnimation(0, "idle", true);
    }
}

// The range is tested before the cast, because a negative index would turn into a huge size_t.
PickupSlot* PrepareShopLayer::getSlot(int index) const {
    return index >= 0 && index < SLOT_COUNT ? _slots[size_t(index)].get() : nullptr;
}

PickupCard* PrepareShopLayer::getCard(const std::string& itemId) const {
    for (const auto& card : _cards)
        if (card->getItem()->getId() == itemId) return card.get();
    return nullptr;
}

// An entry's position is not its slot number: with only slot 2 empty, the item of slot 3 is the
// second entry.
std::vector<std::pair<std::string, int>> PrepareShopLayer::getSlotContents() const {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& slot : _slots)
        if (slot && !slot->isEmpty()) out.emplace_back(slot->getItem()->getId(), slot->getAmount());
    return out;
}
