/*
 * Tests the screen before a level, where pickups move from the profile's stock into slots that are
 * carried into play. A test sets stock and balances, opens the cabinet page through cabinet(),
 * then equips, buys or taps slots and compares slots, stock and money. Pieces leave the stock when
 * they are equipped, so each way out has to account for them: a slot tap or leaving backwards
 * returns them, and play hands them to PlayerManager. Page changes and dialogs take time on the
 * hand-driven clock, so it is moved on before the next step relies on them.
 */
#include "screens/levels/prepare_scene.hpp"

#include <gtest/gtest.h>

#include <string>

#include "data/encrypted_user_default.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "mirel/components/paper_dialog.hpp"
#include "progression/level_manager.hpp"
#include "progression/pickup_manager.hpp"
#include "progression/player_manager.hpp"
#include "progression/world_property.hpp"
#include "screens/alert_dialog.hpp"
#include "screens/levels/pickup_card.hpp"
#include "screens/levels/pickup_slot.hpp"
#include "screens/levels/prepare_missions_layer.hpp"
#include "screens/levels/prepare_shop_layer.hpp"
#include "screens/shop/shop_layer.hpp"
#include "tests/screens/menu/story_credits_fixture.hpp"

namespace {

using Paper = Mirel::Components::PaperDialog;

// The preparation of lev2 on the demo pack, the profile in a temporary directory with the balances
// and stock each test sets; the engine stepped by hand, buttons pressed by injected touches.
class PrepareSceneTest : public menu_test::StoryCreditsTest {
protected:
    void SetUp() override {
        StoryCreditsTest::SetUp();
        for (const char* sheet : {"shop.plist", "prepare.plist", "mirelres.plist"})
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
        // The list counts from 0, so at(1) is the second level. The base SetUp() has to run first,
        // as the level is looked up in the manager.
        level = LevelManager::getInstance()->findWorld("babyland")->getLevels().at(1).get();
    }
    static void stock(const std::string& id, int n) { ProfileManager::getInstance()->setPickupAmount(id, n); }
    static int stockOf(const std::string& id) { return ProfileManager::getInstance()->getPickupAmount(id); }
    static void balances(int gold, int cash) {
        ProfileManager::getInstance()->getGold().setValue(gold);
        ProfileManager::getInstance()->getCash().setValue(cash);
    }
    static int gold() { return ProfileManager::getInstance()->getGold().getValue(); }

    PrepareScene& open() {
        show(PrepareScene::createScene(level));
        PrepareScene* s = shown<PrepareScene>();
        EXPECT_TRUE(s);
        director.advance(0.6f);
        return *s;
    }
    // Open and go on to the cabinet, by the next button.
    PrepareShopLayer& cabinet() {
        PrepareScene& s = open();
        // Kept for tests that need the scene as well as the page; it is null until this helper has
        // run.
        scene = &s;
        input.tap(centreOf(s.getMissionsPage()->getNextButton()));
        director.advance(0.6f);
        EXPECT_EQ(s.getPageName(), "cabinet");
        return *s.getShopPage();
    }
    // The list shows only its first cards: the others are equipped as their button would.
    void equip(PrepareShopLayer& page, const std::string& id) {
        PickupCard* card = page.getCard(id);
        // A missing card fails the test but returns from this helper alone, so the calling test
        // goes on.
        ASSERT_TRUE(card) << id;
        page.equip(card);
        director.step();
    }
    // Gives a slot as text, "flash:2" for two pieces of flash and "-" for an empty one, so that
    // one comparison covers both item and amount.
    static std::string slot(PrepareShopLayer& page, int i) {
        PickupSlot* s = page.getSlot(i);
        return s->isEmpty() ? "-" : s->getItem()->getId() + ":" + std::to_string(s->getAmount());
    }

    LevelProperty* level = nullptr;
    PrepareScene* scene = nullptr;
};

// Both pieces gather in one slot while the stock falls from 2 to 0, at which point the card swaps
// its equip button for the buy button. A slot tap gives back one piece, not the whole pile, so two
// taps are needed to empty it.
TEST_F(PrepareSceneTest, EquippingMovesStockIntoASlotAndSlotTapsGiveItBack) {
    stock("flash", 2);
    PrepareShopLayer& page = cabinet();
    PickupCard* card = page.getCard("flash");
    ASSERT_TRUE(card);
    input.tap(centreOf(card->getEquipButton()));
    EXPECT_EQ(slot(page, 0), "flash:1");
    EXPECT_EQ(stockOf("flash"), 1);
    EXPECT_EQ(card->getStockLabel()->getString(), "1");
    input.tap(centreOf(card->getEquipButton()));
    EXPECT_EQ(slot(page, 0), "flash:2");
    EXPECT_EQ(slot(page, 1), "-");
    EXPECT_EQ(stockOf("flash"), 0);
    EXPECT_FALSE(card->getEquipButton()->isVisible());
    EXPECT_TRUE(card->getBuyButton()->isVisible());
    EXPECT_EQ(page.getHero()->getCurrentName(), "smile");

    input.tap(centreOf(page.getSlot(0)));
    EXPECT_EQ(slot(page, 0), "flash:1");
    input.tap(centreOf(page.getSlot(0)));
    EXPECT_EQ(slot(page, 0), "-");
    EXPECT_EQ(stockOf("flash"), 2);
    EXPECT_TRUE(card->getEquipButton()->isVisible());
    EXPECT_EQ(traced("equip flash"), 2);
    // Traced slots are numbered from 1, while getSlot() counts from 0. The first tap left a piece
    // behind, so just the second one counts as emptying.
    EXPECT_EQ(traced("slot 1 empty"), 1);
}

TEST_F(PrepareSceneTest, AnItemGoesToTheSlotHoldingItElseTheFirstEmptyAndAFourthKindIsRefused) {
    for (const char* id : {"flash", "hancock", "magneto", "ice"}) stock(id, 3);
    PrepareShopLayer& page = cabinet();
    equip(page, "flash");
    equip(page, "hancock");
    page.getSlot(0)->onTap();  // slot 1 empty, slot 2 holds hancock
    // Slot 0 is free and comes first, yet hancock joins its own pile in slot 1. Taking the first
    // empty slot before looking for a match would split one item over two slots.
    equip(page, "hancock");
    EXPECT_EQ(slot(page, 0), "-");
    EXPECT_EQ(slot(page, 1), "hancock:2");
    equip(page, "magneto");
    EXPECT_EQ(slot(page, 0), "magneto:1");
    equip(page, "flash");
    EXPECT_EQ(slot(page, 2), "flash:1");

    equip(page, "ice");
    AlertDialog* alert = shown<AlertDialog>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->getMessageLabel()->getString(), PrepareShopLayer::SLOTS_FULL_MESSAGE);
    // The refusal comes before any stock is taken, so all 3 pieces of ice are still there.
    EXPECT_EQ(stockOf("ice"), 3);
}

TEST_F(PrepareSceneTest, WithoutStockThePaperDialogOffersAPurchaseThatOnlyRaisesTheStock) {
    balances(500, 0);
    stock("flash", 0);
    PrepareShopLayer& page = cabinet();
    PickupCard* card = page.getCard("flash");
    // The refusal has to come first: after a purchase the stock is 1, and equipping would no
    // longer bring up the dialog. Accepting takes 150 gold, from 500 to 350, and leaves the slot
    // empty, so equipping remains a separate step.
    for (bool sure : {false, true}) {
        page.equip(card);
        director.advance(0.5f);
        Paper* dialog = shown<Paper>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->getMessageLabel()->getString(), PrepareShopLayer::NO_STOCK_MESSAGE);
        input.tap(centreOf(sure ? dialog->getPositiveButton() : dialog->getNegativeButton()));
        director.advance(0.5f);
        EXPECT_EQ(stockOf("flash"), sure ? 1 : 0) << sure;
        EXPECT_EQ(gold(), sure ? 350 : 500) << sure;
        EXPECT_EQ(slot(page, 0), "-") << sure;
    }
    EXPECT_TRUE(card->getEquipButton()->isVisible());
    EXPECT_EQ(scene->getCoinLabel()->getString(), "350");
}

TEST_F(PrepareSceneTest, BuyEquipsWhenAffordableElseOpensTheShopOnTheCurrencysPage) {
    struct Case {
        const char* id;
        int gold, cash;
        std::string slot;
        int goldAfter, cashAfter;
        const char* shop;  // the page traced, or null
    };
    // The rows sit on both sides of each price: 100 gold for ice, 5 cash for the item "gold". The
    // currencies do not stand in for each other, as 50 cash does not help with 99 gold, and the
    // missing one decides between shop pages 0 and 1.
    const Case cases[] = {
        {"ice", 100, 0, "ice:1", 0, 0, nullptr},  // exactly the price
        {"ice", 99, 50, "-", 99, 50, "shop 0"},
        {"gold", 1000, 4, "-", 1000, 4, "shop 1"},
        {"gold", 0, 5, "gold:1", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        balances(c.gold, c.cash);
        stock(c.id, 0);
        // The trace is emptied for each row, otherwise shop pages opened by an earlier row would
        // be counted again.
        trace.clear();
        PrepareShopLayer& page = cabinet();
        page.buy(page.getCard(c.id));
        director.step();
        EXPECT_EQ(slot(page, 0), c.slot) << c.id << c.gold;
        // Zero in both outcomes: a bought piece goes straight to the slot, and a failed purchase
        // adds nothing.
        EXPECT_EQ(stockOf(c.id), 0) << c.id << c.gold;
        EXPECT_EQ(gold(), c.goldAfter) << c.id << c.gold;
        EXPECT_EQ(ProfileManager::getInstance()->getCash().getValue(), c.cashAfter) << c.id;
        EXPECT_EQ(shown<ShopLayer>() != nullptr, c.shop != nullptr) << c.id << c.gold;
        if (c.shop) {
            EXPECT_EQ(traced(c.shop), 1) << c.id;
        }
    }
}

TEST_F(PrepareSceneTest, BackKeepsTheSlotsThenReturnsThemToTheSavedStock) {
    stock("flash", 2);
    PrepareShopLayer& page = cabinet();
    equip(page, "flash");
    equip(page, "flash");
    // The first press goes back one page and leaves the slots filled; the second, from the
    // missions page, leaves the screen. The stock is back as soon as that second press returns,
    // before the transition has run.
    scene->onLeftButton();
    director.advance(0.6f);
    EXPECT_EQ(scene->getPageName(), "missions");
    EXPECT_EQ(slot(page, 0), "flash:2");
    EXPECT_EQ(stockOf("flash"), 0);
    scene->onLeftButton();
    EXPECT_EQ(stockOf("flash"), 2);
    scene->onLeftButton();  // busy: the stock is not given back twice
    EXPECT_EQ(stockOf("flash"), 2);
    director.advance(0.6f);
    EXPECT_TRUE(leaving());
    EXPECT_EQ(traced("screen levels"), 1);
    // Saved: a fresh load reads the stock back.
    ProfileManager::freeInstance();
    progression::connectProfile();
    EXPECT_EQ(ProfileManager::getInstance()->getPickupAmount("flash"), 2);
}

TEST_F(PrepareSceneTest, PlayCarriesTheSlotsInOrderAndStartsTheLevel) {
    for (const char* id : {"flash", "hancock", "magneto"}) stock(id, 3);
    PrepareShopLayer& page = cabinet();
    equip(page, "flash");
    equip(page, "hancock");
    equip(page, "magneto");
    equip(page, "magneto");
    // Emptying the middle slot leaves a gap, which the carried list closes: flash then magneto,
    // two entries. The hancock piece returns to make 3 again, while the two of magneto stay out of
    // the stock, leaving 1.
    page.getSlot(1)->onTap();  // slots 1 and 3 filled
    input.tap(centreOf(page.getPlayButton()));
    EXPECT_TRUE(scene->isBusy());
    director.advance(0.6f);
    const auto& carried = PlayerManager::getInstance()->getPickups();
    // Fatal, because the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(carried.size(), 2u);
    EXPECT_EQ(carried[0]->getItem()->getId(), "flash");
    EXPECT_EQ(carried[0]->getAmount(), 1);
    EXPECT_EQ(carried[1]->getItem()->getId(), "magneto");
    EXPECT_EQ(carried[1]->getAmount(), 2);
    EXPECT_EQ(stockOf("magneto"), 1);
    EXPECT_EQ(stockOf("hancock"), 3);
    EXPECT_EQ(LevelManager::getInstance()->getCurrentLevel(), level);
    EXPECT_EQ(EncryptedUserDefault::getString("currentWorld"), "babyland");
    EXPECT_TRUE(leaving());
    EXPECT_EQ(traced("screen game " + level->getId()), 1);
}

TEST_F(PrepareSceneTest, ButtonsDuringAPageChangeDoNothing) {
    PrepareScene& s = open();
    s.onRightButton();
    EXPECT_TRUE(s.isBusy());
    s.onRightButton();  // would start the level
    s.onLeftButton();
    director.advance(0.6f);
    EXPECT_FALSE(s.isBusy());
    EXPECT_EQ(s.getPageName(), "cabinet");
    EXPECT_FALSE(leaving());
    EXPECT_EQ(traced("prepare cabinet"), 1);
    // This one entry comes from opening the screen. A second would mean that the left press had
    // been obeyed during the change.
    EXPECT_EQ(traced("prepare missions"), 1);
    // The missions page lists the level's missions.
    EXPECT_TRUE(s.getMissionsPage()->getMissionsPanel()->getChildByName("row0"));
}

}  // namespace
