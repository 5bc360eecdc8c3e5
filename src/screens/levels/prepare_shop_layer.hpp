#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/label.hpp"
#include "engine/scene/node.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/touch_group.hpp"
#include "lirana/touch_protocol.hpp"
#include "lirana/v_scroll_view.hpp"

namespace engine {
class SkeletonAnimation;
}
class LevelProperty;
class PickupCard;
class PickupProperty;
class PickupSlot;
class TouchNode;

// The preparation's cabinet page: the shop items as cards, three slots for the attempt, the hero and
// the play button. Equipping moves a unit of stock into a slot; buying spends coins or gems.
class PrepareShopLayer : public engine::Node, public Lirana::TouchProtocol {
public:
    static constexpr int SLOT_COUNT = 3;
    static constexpr const char* TITLE = "Cabinet";
    static constexpr const char* FONT = "ComicSansMS-Bold.ttf";
    static constexpr const char* NO_STOCK_MESSAGE = "You have no item of this kind.\nBuy more now!";
    static constexpr const char* SLOTS_FULL_MESSAGE = "All 3 slots are full.";
    static constexpr const char* HERO_SKELETON = "Vava.json";
    static constexpr const char* HERO_ATLAS = "Vava.atlas";

    // The labels are the preparation's balances (not owned); `panel` is its design canvas.
    static engine::RefPtr<PrepareShopLayer> create(LevelProperty* level, engine::Label* coins, engine::Label* gems,
                                                   engine::Node* panel, std::function<void()> play);
    // The shop dialog over the running scene on `page`; `changed` runs after each change of balances.
    static void openShop(int page, std::function<void()> changed);

    // The balances shown again from the profile.
    void onInventoryUpdated();
    // Every slot's amount back into the stock (the caller saves).
    void restorePickups();
    // The slots become the carried items and the level starts.
    void startGame();
    // Spends the price; false (the shop opened instead) when the balance is short.
    bool buyPickup(PickupProperty* item);
    // The cards' callbacks.
    void equip(PickupCard* card);
    void buy(PickupCard* card);

    // Slots 1 to 3 at 0 to 2.
    PickupSlot* getSlot(int index) const;
    PickupCard* getCard(const std::string& itemId) const;
    const std::vector<engine::RefPtr<PickupCard>>& getCards() const { return _cards; }
    // What the slots hold, slot 1 first, empty slots skipped.
    std::vector<std::pair<std::string, int>> getSlotContents() const;
    Lirana::VScrollView* getList() const { return _list.get(); }
    TouchNode* getListHolder() const { return _holder.get(); }
    engine::SkeletonAnimation* getHero() const { return _hero.get(); }
    Lirana::TiledButton* getPlayButton() const { return _play.get(); }

    bool isTouchEnabled() const override { return _group->isTouchEnabled(); }
    void setTouchEnabled(bool enabled) override { _group->setTouchEnabled(enabled); }

private:
    PrepareShopLayer();
    ~PrepareShopLayer() override;
    using engine::Node::init;
    bool init(LevelProperty* level, engine::Label* coins, engine::Label* gems, engine::Node* panel,
              std::function<void()> play);
    void addFrame(const engine::Size& size);
    void addHeroAndSlots();
    void addList();
    void addScrollPad(const engine::Size& view);
    void addCards(engine::Node& content);
    void offerPurchase(PickupCard* card);
    // The slot that takes one more of the item: the first holding it, else the first empty one.
    PickupSlot* slotFor(PickupProperty* item) const;
    void smile();

    LevelProperty* _level = nullptr;  // the catalogue owns it
    engine::WeakRef<engine::Label> _coins;
    engine::WeakRef<engine::Label> _gems;
    engine::RefPtr<Lirana::TouchGroup> _group;
    engine::RefPtr<Lirana::TiledButton> _play;
    engine::RefPtr<engine::Node> _frame;
    std::array<engine::RefPtr<PickupSlot>, SLOT_COUNT> _slots;
    engine::RefPtr<TouchNode> _holder;
    engine::RefPtr<Lirana::VScrollView> _list;
    std::vector<engine::RefPtr<PickupCard>> _cards;
    engine::RefPtr<engine::SkeletonAnimation> _hero;
};
