/*
 * Opens the shop dialog over a plain scene and works it by tapping nodes found by name, then
 * checks the purse, the trace lines, the messages sent to the host and the page shown. Purchases
 * and rewards change the live profile at once, while animations need the director to be advanced.
 * To prove that something was saved, a test drops the profile with reload() and compares the
 * values read back. The fixture holds its own reference to the shop, so a dialog that has closed
 * and left the scene can still be examined.
 */
#include "screens/shop/shop_layer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "data/data_index_manager.hpp"
#include "engine/scene/label.hpp"
#include "host/test_host.hpp"
#include "lirana/h_paged_view.hpp"
#include "progression/achievement_manager.hpp"
#include "services/native_message_utils.hpp"
#include "tests/screens/menu/story_credits_fixture.hpp"
#include "tests/support/node_path.hpp"
#include "tests/support/render_probe.hpp"

namespace {

using engine::Vec2;
using testing_support::findNodeByName;

// The shop over a plain scene, on the demo pack's index and interface art, the profile saved in a
// temporary directory and the host replaced by a test port.
class ShopLayerTest : public menu_test::StoryCreditsTest {
protected:
    // The base comes first, because the sheet below is found through the search paths it sets. The
    // index manager is freed so that an index loaded by an earlier test is not used in place of
    // this pack's.
    void SetUp() override {
        StoryCreditsTest::SetUp();
        DataIndexManager::freeInstance();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("shop.plist");
        host::setPort(&port);
        NativeMessageUtils::attachToNotification();
    }
    void TearDown() override {
        // The base replaces the scene first, so a shop still open leaves it while the message
        // bridge and the port exist. Only then are those two taken away.
        StoryCreditsTest::TearDown();
        NativeMessageUtils::freeInstance();
        DataIndexManager::freeInstance();
        host::setPort(nullptr);
    }

    // Opened as the preparation screen does, with the show animation over.
    ShopLayer& open(int page = ShopLayer::COINS) {
        // Assigning here releases the shop of an earlier open(), so a test that opens twice closes
        // the first one beforehand. The callback only counts its calls, in a counter that runs on
        // across shops.
        shop = ShopLayer::create([this] { ++inventoryCalls; }, page);
        EXPECT_TRUE(shop);
        director.scene()->addChild(shop, ShopLayer::Z_ORDER);
        shop->show();
        director.advance(0.3f);
        return *shop;
    }
    engine::Node* node(const std::string& name) const { return findNodeByName(shop.get(), name); }
    // False both for a hidden node and for one that does not exist, so an EXPECT_FALSE on it does
    // not tell the two apart.
    bool shownNode(const std::string& name) const {
        engine::Node* n = node(name);
        return n && n->isVisible();
    }
    void turnTo(int page) {
        shop->getPagedView()->setCurrentPage(page);
        director.advance(0.3f);
    }
    void tapNode(const std::string& name) {
        engine::Node* n = node(name);
        // A fatal failure here returns from this helper only; the calling test carries on without
        // the tap.
        ASSERT_TRUE(n) << name;
        input.tap(centreOf(n));
    }
    // Looks the instance up on every call, so it stays right after reload(). A reference kept
    // across reload() would dangle.
    static ProfileManager& profile() { return *ProfileManager::getInstance(); }
    static int gold() { return profile().getGold().getValue(); }
    static int gems() { return profile().getCash().getValue(); }
    static void setPurse(int coins, int cash) {
        profile().getGold().setValue(coins);
        profile().getCash().setValue(cash);
    }
    // A fresh read of the saved profile.
    static void reload() {
        ProfileManager::freeInstance();
        // The achievements are dropped along with the profile, so their counters too are read back
        // instead of surviving in memory.
        AchievementManager::freeInstance();
        ProfileManager::getInstance();
    }
    int fullDots() const {
        int n = 0;
        for (const auto& dot : shop->getPageDots()) n += dot->getOpacity() == 255;
        return n;
    }

    host::TestHost port;
    engine::RefPtr<ShopLayer> shop;
    int inventoryCalls = 0;
};

TEST_F(ShopLayerTest, BuyingAPackSpendsGemsPaysCoinsCountsForTheAchievementAndIsSaved) {
    setPurse(10, 30);
    ShopLayer& s = open();
    // The resting height of the balance, which the later checks use as their reference.
    const float parkedY = s.getCoinHolder()->getPositionY();
    EXPECT_EQ(s.getCoinLabel()->getString(), "10");
    tapNode("buy0");  // 5 gems for 500 coins
    EXPECT_EQ(gems(), 25);
    EXPECT_EQ(gold(), 510);
    EXPECT_EQ(inventoryCalls, 1);
    EXPECT_EQ(traced("shop buy 0"), 1);
    // The counter grows by the coins bought, not by the number of purchases.
    EXPECT_EQ(AchievementManager::getInstance()->findAchievement("banker")->getCurrent(), 500);

    // The balance drops into view, counts up with a burst, and leaves again.
    director.advance(0.32f);
    EXPECT_NEAR(s.getCoinHolder()->getPositionY(), parkedY - 80, 0.5f);
    EXPECT_EQ(s.getCoinLabel()->getString(), "510");
    EXPECT_TRUE(s.getCoinHolder()->getChildByName("burst"));
    // 0.32 + 0.85 = 1.17 seconds after the tap, the balance has gone back to its resting place.
    director.advance(0.85f);
    EXPECT_NEAR(s.getCoinHolder()->getPositionY(), parkedY, 0.5f);
    // Two purchases in a row: the balance still comes to rest where it was.
    tapNode("buy0");
    // Shorter than the 0.32 seconds waited after the first purchase, so the next tap comes while
    // the balance is still on show. A resting height read at that moment would leave it parked in
    // the wrong place.
    director.advance(0.2f);
    tapNode("buy0");
    director.advance(1.3f);
    EXPECT_NEAR(s.getCoinHolder()->getPositionY(), parkedY, 0.5f);
    // Three packs in all: 30 - 3 x 5 = 15 gems and 10 + 3 x 500 = 1510 coins.
    EXPECT_EQ(gems(), 15);
    EXPECT_EQ(gold(), 1510);

    reload();
    EXPECT_EQ(gems(), 15);
    EXPECT_EQ(gold(), 1510);
    // Three packs brought 1500 coins, yet 1000 is expected: the counter does not follow the sum
    // all the way.
    EXPECT_EQ(AchievementManager::getInstance()->findAchievement("banker")->getCurrent(), 1000);
}

TEST_F(ShopLayerTest, TooFewGemsChangeNothingAndScrollToTheFreeRewards) {
    setPurse(10, 24);  // one short of the dearest pack
    ShopLayer& s = open();
    tapNode("buy2");
    EXPECT_EQ(gems(), 24);
    EXPECT_EQ(gold(), 10);
    EXPECT_EQ(inventoryCalls, 0);
    EXPECT_EQ(AchievementManager::getInstance()->findAchievement("banker")->getCurrent(), 0);
    // Time for the scroll to the rewards page to end, after which the page number and the dots are
    // settled.
    director.advance(0.8f);
    EXPECT_EQ(s.getPagedView()->getCurrentPage(), ShopLayer::FREE_REWARDS);
    EXPECT_EQ(s.getCoinLabel()->getString(), "10");
    EXPECT_EQ(fullDots(), 1);
    EXPECT_EQ(s.getPageDots()[ShopLayer::FREE_REWARDS]->getOpacity(), 255);
}

TEST_F(ShopLayerTest, EachSocialRewardIsPaidOnceWhileItsActionRepeats) {
    struct Case {
        const char* column;
        const char* message;
        bool cash;
        int amount;
        bool (ProfileManager::*flag)() const;
    };
    const Case cases[] = {
        {"like", "OpenFbPage", true, 2, &ProfileManager::getLiked},
        {"share", "onFacebookShareApp", false, 200, &ProfileManager::getShared},
        {"tweet", "ShareTwitter", false, 200, &ProfileManager::getTweeted},
    };
    setPurse(0, 0);
    open(ShopLayer::FREE_REWARDS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const std::string col = c.column;
        EXPECT_FALSE(shownNode("checked-" + col));
        EXPECT_TRUE(shownNode("reward-" + col));
        EXPECT_EQ(dynamic_cast<engine::Label*>(node("amount-" + col))->getString(), std::to_string(c.amount));
        // Each row is checked against the values before its tap, since the purse and the call
        // counter carry over from row to row.
        const int coins = gold(), cash = gems(), calls = inventoryCalls;
        tapNode("btn-" + col);
        EXPECT_EQ(port.count(c.message), 1u);
        EXPECT_EQ(gold() - coins, c.cash ? 0 : c.amount);
        EXPECT_EQ(gems() - cash, c.cash ? c.amount : 0);
        EXPECT_EQ(inventoryCalls, calls + 1);
        EXPECT_TRUE(shownNode("checked-" + col));
        EXPECT_FALSE(shownNode("reward-" + col));
        EXPECT_FALSE(shownNode("amount-" + col));
        EXPECT_EQ(traced("shop " + col), 1);

        // The action is sent to the host again, but the purse, the callback count and the trace
        // stay as the first tap left them.
        tapNode("btn-" + col);
        EXPECT_EQ(port.count(c.message), 2u);
        EXPECT_EQ(gold() - coins, c.cash ? 0 : c.amount);
        EXPECT_EQ(gems() - cash, c.cash ? c.amount : 0);
        EXPECT_EQ(inventoryCalls, calls + 1);
        EXPECT_EQ(traced("shop " + col), 1);
    }
    reload();
    EXPECT_EQ(gems(), 2);
    // 200 coins each for share and tweet; the 2 gems come from like.
    EXPECT_EQ(gold(), 400);
    for (const Case& c : cases) EXPECT_TRUE((profile().*c.flag)()) << c.column;

    // A shop opened later shows every column taken.
    shop->close({});
    // Lets the close animation finish, so the old shop is out of the scene before a new one is
    // added.
    director.advance(0.3f);
    open(ShopLayer::FREE_REWARDS);
    for (const char* col : {"like", "share", "tweet"}) {
        EXPECT_TRUE(shownNode(std::string("checked-") + col)) << col;
        EXPECT_FALSE(shownNode(std::string("amount-") + col)) << col;
    }
}

TEST_F(ShopLayerTest, OffersWallPointsArriveAsCoinsOnTheNextFrame) {
    struct Case {
        const char* payload;
        int coins;
    };
    // The order matters, because the purse carries over: 100 + 7 = 107, the next four rows add
    // nothing, and the last can add only 2147483647 - 107 before the int is full.
    const Case cases[] = {
        {R"({"points":7})", 7},  {R"({})", 0},
        {R"({"points":-5})", 0}, {"null", 0},
        {"[1, 2]", 0},           {R"({"points":2147483647})", 2147483647 - 107},
    };
    setPurse(100, 0);
    ShopLayer& s = open(ShopLayer::OFFERS_WALL);
    tapNode("btn-offers");
    EXPECT_EQ(port.count("showTapjoyOffers"), 1u);
    EXPECT_EQ(traced("shop offers"), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        const int before = gold(), calls = inventoryCalls;
        port.sendMessage("onTapjoyCallback", c.payload);
        director.step();  // the bridge hands the reply over
        EXPECT_EQ(gold(), before);
        // The coins arrive one frame after the reply was handed over, which is why the purse was
        // still unchanged above.
        director.step();
        EXPECT_EQ(gold(), before + c.coins);
        // A reply that pays nothing does not call back either.
        EXPECT_EQ(inventoryCalls, calls + (c.coins > 0 ? 1 : 0));
    }
    EXPECT_EQ(gold(), 2147483647);  // saturated, never wrapped
    reload();
    EXPECT_EQ(gold(), 2147483647);

    // Closed, the shop no longer hears the host.
    s.close({});
    director.advance(0.3f);
    EXPECT_FALSE(NativeMessageUtils::getInstance()->hasCallback("onTapjoyCallback"));
}

TEST_F(ShopLayerTest, ExactlyOnePageDotIsFullAfterEveryPageChange) {
    ShopLayer& s = open(ShopLayer::OFFERS_WALL);
    EXPECT_EQ(s.getPageDots().size(), 3u);
    EXPECT_EQ(s.getPageDots()[2]->getOpacity(), 255);
    Lirana::HPagedView* view = s.getPagedView();
    // By a drag, by scrolling, and at once.
    input.drag(view->convertToWorldSpace(Vec2(200, 230)), view->convertToWorldSpace(Vec2(600, 230)), 6);
    // The drag to the right leads from the last page to the one before it; the wait lets the view
    // settle there.
    director.advance(0.8f);
    EXPECT_EQ(view->getCurrentPage(), 1);
    EXPECT_EQ(fullDots(), 1);
    EXPECT_EQ(s.getPageDots()[1]->getOpacity(), 255);
    view->setCurrentPageByScrolling(0);
    director.advance(0.8f);
    EXPECT_EQ(fullDots(), 1);
    EXPECT_EQ(s.getPageDots()[0]->getOpacity(), 255);
    view->setCurrentPage(2);
    director.advance(0.3f);
    EXPECT_EQ(fullDots(), 1);
    EXPECT_EQ(s.getPageDots()[2]->getOpacity(), 255);
    for (const auto& dot : s.getPageDots()) EXPECT_TRUE(dot->getOpacity() == 255 || dot->getOpacity() == 128);
}

TEST_F(ShopLayerTest, BackIsIgnoredWhileTheDialogAnimatesAndClosesOnceOtherwise) {
    // Built by hand, because open() would run the show animation to its end and the key has to
    // arrive during it.
    shop = ShopLayer::create([] {}, ShopLayer::COINS);
    director.scene()->addChild(shop, ShopLayer::Z_ORDER);
    shop->show();
    director.step();
    input.pressKey(engine::KeyCode::BACK);  // mid-show
    EXPECT_FALSE(shop->isClosing());
    director.advance(0.3f);
    EXPECT_FLOAT_EQ(shop->getDialog()->getScale(), 1);
    EXPECT_EQ(shop->getDialog()->getOpacity(), 255);

    int thens = 0;
    shop->close([&] { ++thens; });
    input.pressKey(engine::KeyCode::BACK);  // mid-close
    // A close during a close is ignored together with its callback, so only the first one counts
    // and the total stays 1.
    shop->close([&] { ++thens; });
    director.advance(0.3f);
    EXPECT_EQ(thens, 1);
    // The layer has left the scene, and only the fixture's reference keeps it alive for this
    // check.
    EXPECT_EQ(shop->getParent(), nullptr);

    // Back after the show closes it; the close button too.
    for (bool back : {true, false}) {
        SCOPED_TRACE(back ? "back" : "close button");
        open();
        if (back)
            input.pressKey(engine::KeyCode::BACK);
        else
            tapNode("close");
        EXPECT_TRUE(shop->isClosing());
        director.advance(0.3f);
        EXPECT_EQ(shop->getParent(), nullptr);
    }
    // One close from the first part and one from each of the two rounds; the ignored requests left
    // no trace line.
    EXPECT_EQ(traced("shop close"), 3);
}

TEST_F(ShopLayerTest, EveryPageRendersWithItsPicturesAndLabels) {
    setPurse(1234, 8);
    // With one reward already taken, the rewards page is drawn with both a checked column and open
    // ones.
    profile().setShared(true);
    ShopLayer& s = open();
    for (const char* picture : {"pack0", "pack1", "pack2", "buy0", "line0", "btn-like", "btn-offers", "dot0", "close"})
        EXPECT_TRUE(node(picture)) << picture;
    const char* names[] = {"coins", "rewards", "offers"};
    for (int page = 0; page < 3; ++page) {
        turnTo(page);
        director.advance(1.0f);  // some sparkles are out
        auto target = testing_support::renderTree(*director.scene(), 960, 640);
        ASSERT_TRUE(target);
        engine::RefPtr<engine::Image> image = target->readPixels();
        ASSERT_TRUE(image);
        testing_support::keepForInspection(*image, std::string("shop-") + names[page]);
        // The dialog's blue inside, and the current page's dot at full white.
        const engine::Color4B inside = testing_support::pixelAt(*image, 120, 150);
        // Compares channels instead of one exact colour: with red at 40, blue must be at least
        // 101.
        EXPECT_GT(inside.b, inside.r + 60) << testing_support::describe(inside);
        // A point inside the dot, converted to world space, which matches the pixels because the
        // scene is drawn at 960 x 640.
        const Vec2 dot = s.getPageDots()[size_t(page)]->convertToWorldSpace(Vec2(10, 10));
        const engine::Color4B lit = testing_support::pixelAt(*image, int(dot.x), int(dot.y));
        EXPECT_TRUE(testing_support::closeTo(lit, engine::Color4B::WHITE, 8)) << testing_support::describe(lit);
    }
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

}  // namespace
