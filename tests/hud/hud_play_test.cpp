// The heads-up display on a running level: the real driver and the demo pack's pictures, touches
// through the director.
#include <gtest/gtest.h>

#include "data/profile_manager.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "host/test_host.hpp"
#include "hud/egg_display.hpp"
#include "hud/hud_driver.hpp"
#include "hud/pickup_button.hpp"
#include "lirana/tiled_button.hpp"
#include "progression/pickup_manager.hpp"
#include "progression/pickup_property.hpp"
#include "progression/player_manager.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"
#include "tests/game/level/level_fixture.hpp"
#include "tests/support/input_injector.hpp"

namespace {

using level_test::LevelFixture;
using level_test::tmx;

// A level of nothing but a floor and the hero. The floor is 1440 wide, which is 30 columns of 48,
// and the hero's box ends at y 480, 48 above the floor's top at 528, as y runs downwards here.
std::string level() {
    return tmx(30, 12, {}, R"( <objectgroup name="Platforms">
  <object id="1" x="0" y="528" width="1440" height="48"/>
 </objectgroup>
 <objectgroup name="Entities">
  <object id="2" name="character" x="144" y="432" width="48" height="48"/>
 </objectgroup>
)");
}

class HudPlayTest : public LevelFixture {
protected:
    // The pictures are loaded after the base fixture is up and before a test builds a display from
    // them.
    void SetUp() override {
        LevelFixture::SetUp();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("mirelres.plist");
        host::setPort(&port);
    }
    // The port goes first so that nothing is sent during the rest. The profile is freed last and
    // is still there while the level is taken down.
    void TearDown() override {
        host::setPort(nullptr);
        NativeMessageUtils::freeInstance();
        PickupManager::freeInstance();
        LevelFixture::TearDown();
        ProfileManager::freeInstance();
    }
    // Gives the player items by id. Call it before the display is built, since initElements makes
    // the buttons from what is carried. The profile is given the amount before the player takes
    // it, and the player must get the full n.
    void carry(const std::vector<std::pair<std::string, int>>& items) {
        for (const auto& [id, n] : items) {
            PickupProperty* item = PickupManager::getInstance()->getPickupById(id);
            ASSERT_NE(item, nullptr) << id;
            ProfileManager::getInstance()->setPickupAmount(id, n);
            ASSERT_EQ(PlayerManager::getInstance()->takePickup(item, n), n) << id;
        }
    }
    // As the game scene does it: the map, then the display above it, then the level starts.
    void play() {
        prepare();
        start();
    }
    // Builds the level and its display without showing them, so a test can do this while an
    // earlier scene still runs.
    void prepare() {
        ASSERT_TRUE(build(level()));
        hudParent = engine::Node::create();
        HudDriver::getInstance()->initElements(hudParent.get());
    }
    // Puts the prepared level and display on a new scene and makes it the running one. The display
    // gets z-order 10 to lie above the level.
    void start() {
        auto scene = engine::Scene::create();
        scene->addChild(layer);
        scene->addChild(hudParent, 10);
        director.director().replaceScene(scene);
        // One frame lets the director take up the new scene before the test goes on.
        director.step(1);
        scenes.push_back(scene);
    }
    // For tests that need to tap or use items: the entrance keeps the controls locked, and two
    // seconds are enough for it to end.
    void playPastEntrance() {
        play();
        director.advance(2.0f);
        ASSERT_FALSE(driver()->areControlsLocked());
    }
    static engine::Vec2 centre(engine::Node* n) {
        const engine::Rect box = n->getBoundingBox();
        // The bounding box is in the parent's coordinates, so the parent converts it; the node
        // itself would apply its own position and scale twice.
        return n->getParent()->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
    }
    // Returns null past the end of the row, so a test can assert on it rather than read outside
    // the list.
    PickupButton* item(size_t i) const {
        auto buttons = HudDriver::getInstance()->getPickupButtons();
        return i < buttons.size() ? buttons[i] : nullptr;
    }
    // Counts the sent app events that name the use button; each comparison adds 0 or 1.
    size_t useEvents() const {
        size_t n = 0;
        for (const auto& s : port.sent())
            n += s.method == NativeMessages::LOG_APP_EVENT && s.parameters.find("BTN_USE_ITEM") != std::string::npos;
        return n;
    }

    host::TestHost port;
    testing_support::InputInjector input;
    engine::RefPtr<engine::Node> hudParent;
};

TEST_F(HudPlayTest, ItemRowsAreCentredWithTheirTwoGaps) {
    const std::vector<std::vector<std::pair<std::string, int>>> rows = {
        {{"ice", 1}}, {{"ice", 1}, {"spinach", 2}}, {{"ice", 1}, {"spinach", 2}, {"hollow", 3}}};
    for (const auto& row : rows) {
        // A new player for each row, or the items of the row before would still be carried.
        PlayerManager::freeInstance();
        carry(row);
        engine::RefPtr<engine::Node> parent = engine::Node::create();
        HudDriver::getInstance()->initElements(parent.get());
        auto buttons = HudDriver::getInstance()->getPickupButtons();
        ASSERT_EQ(buttons.size(), row.size());
        float measured = 0;
        // Stops one short: the last button's width is not measured. A single item therefore
        // measures 0 and stands at half the visible width.
        for (size_t i = 0; i + 1 < buttons.size(); ++i)
            measured += buttons[i]->getContentSize().width * PickupButton::SCALE + HudDriver::ITEM_MEASURE_GAP;
        float x = (Lirana::VisibleView::_width - measured) / 2;
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->getInstance()->getItem()->getId(), row[i].first);
            EXPECT_FLOAT_EQ(buttons[i]->getPositionX(), x) << row.size() << " items, button " << i;
            EXPECT_FLOAT_EQ(buttons[i]->getPositionY(), Lirana::VisibleView::_y + 20);
            EXPECT_EQ(buttons[i]->getCountLabel()->getString(), std::to_string(row[i].second));
            // The step between buttons uses the layout gap, not the gap the row was measured with,
            // so changing either constant moves the row in its own way.
            x += buttons[i]->getContentSize().width * PickupButton::SCALE + HudDriver::ITEM_LAYOUT_GAP;
        }
    }
}

TEST_F(HudPlayTest, ARefusedUseChangesNothing) {
    carry({{"ice", 2}});
    play();  // the entrance locks the controls: no bomb can be thrown
    ASSERT_TRUE(driver()->areControlsLocked());
    PickupButton* ice = item(0);
    ASSERT_NE(ice, nullptr);
    input.tap(centre(ice));
    // Half a second's worth of frames or so, to catch a fade or count change that would come late.
    director.step(30);
    EXPECT_EQ(ice->getInstance()->getAmount(), 2);
    EXPECT_EQ(ice->getCountLabel()->getString(), "2");
    EXPECT_EQ(ice->getOpacity(), 255);
    EXPECT_TRUE(ice->isTouchEnabled());
    EXPECT_EQ(useEvents(), 0u);
    // The refusal has to hold everywhere: amount, label, button, sent events and the player's own
    // tally of used items.
    EXPECT_EQ(PlayerManager::getInstance()->getPickupsUsed(PickupClass::Ice), 0);
}

TEST_F(HudPlayTest, TheLastItemSpentFadesTheButtonAndItTakesNoMoreTouches) {
    carry({{"spinach", 2}});
    playPastEntrance();
    PickupButton* spinach = item(0);
    ASSERT_NE(spinach, nullptr);
    // Taken once at the start, so the third tap hits the very spot where the button was.
    const engine::Vec2 at = centre(spinach);
    input.tap(at);
    EXPECT_EQ(spinach->getCountLabel()->getString(), "1");
    EXPECT_EQ(spinach->getOpacity(), 255);
    input.tap(at);
    EXPECT_EQ(spinach->getCountLabel()->getString(), "0");
    // Touches are off at once, before the fade has run, so a quick extra tap cannot spend an item
    // that is not there.
    EXPECT_FALSE(spinach->isTouchEnabled());
    director.advance(0.35f);
    EXPECT_EQ(spinach->getOpacity(), 0);
    EXPECT_EQ(useEvents(), 2u);
    input.tap(at);
    EXPECT_EQ(spinach->getInstance()->getAmount(), 0);
    // The third tap sends no event, and the amount stays at 0 rather than going below it.
    EXPECT_EQ(useEvents(), 2u);
    EXPECT_EQ(PlayerManager::getInstance()->getPickupsUsed(PickupClass::Spinach), 2);
}

TEST_F(HudPlayTest, TheHiddenDisplayTakesNoTapsAtTheMissionsButton) {
    playPastEntrance();
    Lirana::TiledButton* missions = HudDriver::getInstance()->getMissionsButton();
    ASSERT_NE(missions, nullptr);
    const engine::Vec2 at = centre(missions);
    // Hides the parent and not the button: the button's own flag still says visible, so the touch
    // has to heed its ancestors too.
    hudParent->setVisible(false);
    input.tap(at);
    director.step(2);
    // Opening the missions locks the controls, so unlocked controls show that the tap did nothing.
    EXPECT_FALSE(driver()->areControlsLocked());
    EXPECT_EQ(port.count(NativeMessages::LOG_FLURRY_EVENT), 0u);
    // The same tap on the shown display opens the missions.
    hudParent->setVisible(true);
    input.tap(at);
    EXPECT_TRUE(driver()->areControlsLocked());
    ASSERT_NE(port.last(NativeMessages::LOG_FLURRY_EVENT), nullptr);
    EXPECT_NE(port.last(NativeMessages::LOG_FLURRY_EVENT)->parameters.find("BTN_MISSIONS"), std::string::npos);
}

TEST_F(HudPlayTest, CoinsChangeOnTheSecondNotBefore) {
    playPastEntrance();
    HudDriver* hud = HudDriver::getInstance();
    engine::Label* coins = hud->getCoinsLabel();
    PlayerManager::getInstance()->addCoins(7);
    hud->showCoinFx(engine::Vec2(480, 320));
    hud->updateCoins();
    // Stops about one frame short of 0.99 seconds, where the old count must still stand; the
    // single step after it brings the 7. That pins the change to within a frame.
    director.advance(0.99f - testing_support::ManualDirector::FRAME);
    EXPECT_EQ(coins->getString(), "0");
    director.step(1);
    EXPECT_EQ(coins->getString(), "7");
}

TEST_F(HudPlayTest, EggSlotsLightInTurnAndAFourthEggLeavesNothingBehind) {
    playPastEntrance();
    HudDriver* hud = HudDriver::getInstance();
    // The driver hands out the general display; the slots belong to the normal kind, which this
    // level must have.
    auto* eggs = dynamic_cast<NormalEggDisplay*>(hud->getEggDisplay());
    ASSERT_NE(eggs, nullptr);
    for (int i = 0; i < NormalEggDisplay::SLOTS; ++i) EXPECT_EQ(eggs->getSlot(i)->getOpacity(), NormalEggDisplay::DIM);
    // The baseline for the node: an egg in flight is one child more, and after landing the number
    // must be back to this.
    const size_t children = hud->getNode()->getChildrenCount();
    // Goes one past the slots on purpose. After two eggs slots 0 and 1 are lit and slot 2 is dim;
    // after the fourth all three stay lit, and its flying egg must be removed like the others.
    for (int n = 1; n <= 4; ++n) {
        PlayerManager::getInstance()->addEggs(1);
        hud->updateEggs(engine::Vec2(300, 200));
        EXPECT_EQ(hud->getNode()->getChildrenCount(), children + 1) << n << ": one egg in flight";
        director.advance(0.65f);
        for (int i = 0; i < NormalEggDisplay::SLOTS; ++i)
            EXPECT_EQ(eggs->getSlot(i)->getOpacity(), i < n ? 255 : NormalEggDisplay::DIM) << n << " eggs, slot " << i;
        EXPECT_EQ(hud->getNode()->getChildrenCount(), children) << n << ": the flying egg is gone";
    }
    // The fourth egg adds no entry: the text has one for each slot.
    EXPECT_EQ(eggs->describe(), "[1,1,1]");
}

TEST_F(HudPlayTest, ASpecialEggsCounterChangesWhenItsFlightEnds) {
    playPastEntrance();
    engine::RefPtr<engine::Node> node = engine::Node::create();
    hudParent->addChild(node);
    // Used directly rather than through the driver, on a node of its own. It is declared after
    // that node and so destroyed before it.
    SpecialEggDisplay eggs;
    ASSERT_TRUE(eggs.init("hud-egg-gold", node.get()));
    PlayerManager::getInstance()->addEggs(1);
    eggs.updateEggs(engine::Vec2(300, 200));
    // Two frames before 0.9 seconds the counter must still be old; three more frames pass that
    // point by one.
    director.advance(0.9f - 2 * testing_support::ManualDirector::FRAME);
    EXPECT_EQ(eggs.getCounter()->getString(), "0");
    director.step(3);
    EXPECT_EQ(eggs.getCounter()->getString(), "1");
}

TEST_F(HudPlayTest, CleanStopsEveryPendingChange) {
    playPastEntrance();
    HudDriver* hud = HudDriver::getInstance();
    // The labels and the node are held here so that they can still be read after the driver has
    // let go of them.
    engine::RefPtr<engine::Label> coins(hud->getCoinsLabel()), shurikens(hud->getShurikensLabel());
    engine::RefPtr<engine::Node> node(hud->getNode());
    const std::string shurikensBefore = shurikens->getString();
    PlayerManager::getInstance()->addCoins(3);
    PlayerManager::getInstance()->addShurikens(2);
    PlayerManager::getInstance()->addEggs(1);
    hud->updateCoins();
    hud->updateShurikens();
    hud->updateEggs(engine::Vec2(300, 200));
    hud->showCoinFx(engine::Vec2(300, 200));
    // Three seconds left is within the last five, so this adds a running pulse to the pending
    // changes.
    hud->updateTime(3);
    // Long enough for everything to be under way, too short for the coins, shurikens or egg to
    // arrive.
    director.advance(0.2f);
    hud->clean();
    EXPECT_EQ(hud->getNode(), nullptr);
    // Whatever was under way stays where it stopped, and the level going frees it all.
    director.advance(1.5f);
    // The wait is longer than any of the delays, so a change that survived clean() would show by
    // now.
    EXPECT_EQ(coins->getString(), "0");
    EXPECT_EQ(shurikens->getString(), shurikensBefore);
    hudParent->removeAllChildren();
    node = nullptr;
    coins = shurikens = nullptr;
    // With the nodes freed, a leftover action or callback that still pointed at them would run
    // into freed memory here.
    director.advance(1.5f);
}

TEST_F(HudPlayTest, ARestartsDisplayOutlivesTheOldLevelsClean) {
    playPastEntrance();
    // Held so that the old node's address cannot be given to the new one, which would make the
    // pointer comparison below meaningless.
    engine::RefPtr<engine::Node> oldHud(HudDriver::getInstance()->getNode());
    // The next attempt is built while the old scene still runs; the old level's clean may come after.
    prepare();
    HudDriver* hud = HudDriver::getInstance();
    ASSERT_NE(hud->getNode(), nullptr);
    EXPECT_NE(hud->getNode(), oldHud.get());
    // Stands for the old level's late clean. The new display is built but not yet on a running
    // scene, and it must survive.
    hud->clean();
    start();
    ASSERT_NE(hud->getNode(), nullptr);
    ASSERT_NE(hud->getCoinsLabel(), nullptr);
    PlayerManager::getInstance()->addCoins(4);
    hud->updateCoins();
    // A delayed update proves more than a pointer that is not null: the surviving display still
    // runs its actions.
    director.advance(1.05f);
    EXPECT_EQ(hud->getCoinsLabel()->getString(), "4");
    // The new level's own clean does act.
    hud->clean();
    EXPECT_EQ(hud->getNode(), nullptr);
}

}  // namespace
