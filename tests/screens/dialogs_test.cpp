/*
 * Checks the pause, save me, win, lose and missions dialogs, which share a base with show, close,
 * press and named buttons, over a white layer that stands in for the game. Tests open a dialog,
 * act on it by tap, key or press(), and step the director by hand to see what happens during and
 * after the animations. Input counts only between the end of the opening and the start of the
 * closing, so the waits between the calls are part of what is tested. Callbacks note their names
 * in a shared list, and prices, gems, coins and eggs come from singletons set up before the dialog
 * that reads them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/data_index_manager.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/event_listener.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"
#include "progression/player_manager.hpp"
#include "screens/lose_layer.hpp"
#include "screens/missions_layer.hpp"
#include "screens/pause_layer.hpp"
#include "screens/save_me_layer.hpp"
#include "screens/win_layer.hpp"
#include "tests/support/encoded_asset.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using engine::RefPtr;
using Lirana::VisibleView;
using testing_support::pixelAt;

class DialogsTest : public testing::Test {
public:  // the table of cases below acts through the fixture
    void SetUp() override {
        ASSERT_TRUE(engine::FileUtils::getInstance().setWritablePath(dir.file("save")));
        VisibleView::init(960, 640, 1);
        Lirana::BackKeyUtils::attachToNotification();
        // The game under the dialog: plain white, so the shade shows.
        director.scene()->addChild(engine::LayerColor::create(engine::Color4B::WHITE, 960, 640), 0);
    }
    // Gems, coins, eggs and back entries live in these singletons, so freeing them gives the next
    // test a fresh start.
    void TearDown() override {
        Lirana::BackKeyUtils::freeInstance();
        SoundDriver::freeInstance();
        PlayerManager::freeInstance();
        ProfileManager::freeInstance();
        engine::FileUtils::freeInstance();
    }
    // Shown and fully open.
    void open(DialogLayer& dialog) {
        // The wait is longer than the opening. Before it is over, the dialog refuses buttons and
        // keys, as the pause test shows.
        dialog.show();
        director.advance(0.3f);
    }
    // Uses EXPECT because gtest's ASSERT works only in functions that return void. A missing
    // button is noted as a failure and gives the point (0, 0), so the test runs on without a null
    // node.
    engine::Vec2 centreOf(DialogLayer& dialog, const std::string& button) const {
        engine::Node* node = dialog.getPanel()->getChildByName(button);
        EXPECT_NE(node, nullptr) << button;
        if (!node) return {};
        return node->convertToWorldSpace(
            engine::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    void tap(DialogLayer& dialog, const std::string& button) { input.tap(centreOf(dialog, button)); }

    // Declared first and so destroyed last: the directory is still there while the director and
    // the input go.
    testing_support::TempDir dir;
    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    std::vector<std::string> calls;
};

// Actions that note their names, in the order restart, levels, next, share. They hold a reference
// to the list, which therefore has to outlive the dialog; the fixture's own list does.
DialogLayer::EndActions recorder(std::vector<std::string>& calls) {
    return {[&calls] { calls.push_back("restart"); }, [&calls] { calls.push_back("levels"); },
            [&calls] { calls.push_back("next"); },
            [&calls](std::function<void(bool)> done) {
                calls.push_back("share");
                // Reports a failed post at once, before the action returns, so the share button
                // can be used again right after the press.
                done(false);
            }};
}

TEST_F(DialogsTest, EachDialogOpensWithItsTitleAndButtonsOverTheShadedGame) {
    struct Case {
        const char* name;
        std::function<RefPtr<DialogLayer>()> make;
        const char* title;
        int z;
        std::vector<std::string> buttons;
    };
    // Each entry builds its dialog only when its turn comes, so one dialog at a time is in the
    // scene. Save me sits at 10 and the others at 100, which draws them above it. The win title is
    // the one for no eggs, as none have been collected, and the flag given to missions swaps
    // "close" for "next".
    const Case cases[] = {
        {"pause",
         [] { return RefPtr<DialogLayer>(PauseLayer::create({}, {}, {})); },
         "Paused",
         100,
         {"resume", "restart", "camera", "levels"}},
        {"save me", [] { return RefPtr<DialogLayer>(SaveMeLayer::create({})); }, "SAVE ME!", 10, {"no", "yes"}},
        {"win",
         [] { return RefPtr<DialogLayer>(WinLayer::create({})); },
         "Cheers!",
         100,
         {"share", "restart", "levels", "next"}},
        {"lose", [] { return RefPtr<DialogLayer>(LoseLayer::create({})); }, "R.I.P", 100, {"restart", "levels"}},
        {"missions", [] { return RefPtr<DialogLayer>(MissionsLayer::create({})); }, "Tu-bonus", 100, {"close"}},
        {"missions after",
         [] { return RefPtr<DialogLayer>(MissionsLayer::create({}, true)); },
         "Tu-bonus",
         100,
         {"next"}},
    };
    for (const Case& c : cases) {
        RefPtr<DialogLayer> dialog = c.make();
        ASSERT_TRUE(dialog) << c.name;
        open(*dialog);
        EXPECT_EQ(dialog->getParent(), director.scene()) << c.name;
        EXPECT_EQ(dialog->getLocalZOrder(), c.z) << c.name;
        EXPECT_EQ(dialog->getTitle()->getString(), c.title) << c.name;
        EXPECT_EQ(dialog->getButtonNames(), c.buttons) << c.name;
        EXPECT_EQ(dialog->getPanel()->getOpacity(), 255) << c.name;
        // Draws the whole scene, not just the dialog, because the shade can be judged only against
        // the white layer below it.
        auto target = testing_support::renderTree(*director.scene(), 960, 640);
        auto picture = target->readPixels();
        testing_support::keepForInspection(*picture, "dialog " + std::string(c.name));
        // The game shows through the shade, darker than white but not black.
        const engine::Color4B corner = pixelAt(*picture, 4, 4);
        // The corner lies outside the panel, so the pixel is the shade over white.
        EXPECT_LT(corner.r, 230) << c.name;
        EXPECT_GT(corner.r, 40) << c.name;
        // Taken out without the closing animation, so the next picture has nothing of this dialog
        // in it.
        dialog->removeFromParent();
    }
}

TEST_F(DialogsTest, PauseButtonsKeysAndBackReachTheirActionsOnlyOnceTheDialogIsOpen) {
    // The callbacks only note their name and do not close the dialog, so one open dialog can take
    // all five inputs below.
    auto record = [this](const char* what) { return [this, what](PauseLayer&) { calls.push_back(what); }; };
    RefPtr<PauseLayer> pause = PauseLayer::create(record("restart"), record("quit"), record("resume"), record("photo"));
    pause->show();
    input.pressKey(engine::KeyCode::BACK);  // during the opening
    tap(*pause, "restart");
    // press() tells by its result whether the input was taken; a dialog that is still opening
    // takes none.
    EXPECT_FALSE(pause->press("resume"));
    EXPECT_TRUE(calls.empty());

    director.advance(0.3f);
    input.pressKey(engine::KeyCode::BACK);
    tap(*pause, "restart");
    tap(*pause, "camera");
    input.pressKey(engine::KeyCode::Q);
    input.pressKey(engine::KeyCode::ENTER);
    // In the order of the inputs: back resumes, the restart and camera buttons run their own
    // actions, Q quits and Enter resumes.
    EXPECT_EQ(calls, (std::vector<std::string>{"resume", "restart", "photo", "quit", "resume"}));
    EXPECT_EQ(pause->getParent(), director.scene()) << "the caller decides when to close";
}

TEST_F(DialogsTest, ADialogTakesEveryTouchSoTheGameUnderItHearsNone) {
    int heard = 0;
    auto below = engine::EventListenerTouchOneByOne::create();
    // Counts the touch and claims it, as the count is above 0 once raised.
    below->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++heard > 0; };
    // Bound to the white layer, the scene's first child, so it ranks below any dialog added later.
    // The first tap shows that it hears touches at all.
    director.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        below, director.scene()->getChildren()[0].get());
    input.tap(engine::Vec2(20, 20));
    EXPECT_EQ(heard, 1);
    RefPtr<PauseLayer> pause = PauseLayer::create({}, {}, {});
    open(*pause);
    input.tap(engine::Vec2(20, 20));
    tap(*pause, "levels");
    EXPECT_EQ(heard, 1);
}

TEST_F(DialogsTest, CloseRunsItsFollowUpAfterTheAnimationAndLeavesTheSceneOnce) {
    RefPtr<PauseLayer> pause = PauseLayer::create({}, {}, {});
    open(*pause);
    int then = 0;
    pause->close([&] { ++then; });
    // The first close() wins. If this follow-up ran too, the count would be 11, and 10 if it
    // replaced the first.
    pause->close([&] { then += 10; });
    EXPECT_FALSE(pause->press("resume")) << "closing: no more input";
    // The closing is still running after 0.2 s and over by 0.3 s, which is why the other tests
    // wait 0.3 s for an answer.
    director.advance(0.2f);
    EXPECT_EQ(then, 0);
    director.advance(0.1f);
    EXPECT_EQ(then, 1);
    EXPECT_EQ(pause->getParent(), nullptr);
}

class SaveMeTest : public DialogsTest {
public:
    // A data index of its own: three rising prices and a short clock.
    void SetUp() override {
        // The base comes first, as it prepares the files and the view that the rest builds on.
        DialogsTest::SetUp();
        testing_support::writeEncodedAsset(dir, "gameplay.edt", R"({"saveme": {"time": 5, "prices": [1, 2, 4]}})",
                                           "content/");
        engine::FileUtils::getInstance().addSearchPath(dir.file("content/"));
        // Must follow the new search path: the index is read again on the next getInstance(),
        // which then finds the file written above. The asserts below confirm that these values
        // were read and not others.
        DataIndexManager::freeInstance();
        prices = DataIndexManager::getInstance().getSaveMePrices();
        seconds = DataIndexManager::getInstance().getSaveMeTime();
        ASSERT_EQ(prices, (std::vector<int>{1, 2, 4}));
        ASSERT_EQ(seconds, 5);
    }
    void TearDown() override {
        // Freed so that the three test prices do not stay in place for tests that expect the usual
        // index.
        DataIndexManager::freeInstance();
        DialogsTest::TearDown();
    }
    // The answer is true for a paid rescue and false for a declined one. The list lets a test see
    // a second answer as well as a wrong one.
    RefPtr<SaveMeLayer> offer() {
        auto layer = SaveMeLayer::create([this](bool saved) { answers.push_back(saved); });
        open(*layer);
        return layer;
    }
    void setGems(int gems) { ProfileManager::getInstance()->getCash().setValue(gems); }
    int gems() { return ProfileManager::getInstance()->getCash().getValue(); }
    std::vector<int> prices;
    int seconds = 0;
    std::vector<bool> answers;
};

TEST_F(SaveMeTest, EachOfferOfAnAttemptAsksTheNextPriceAndPaysOnce) {
    setGems(1000);
    int expectedGems = 1000;
    const int expectedPrices[] = {1, 2, 4, 4};  // past the list, its last price
    // A new layer is made each time, so the place in the price list is not kept in the layer. The
    // gems go 999, 997, 993, 989.
    for (size_t n = 0; n < 4; ++n) {
        answers.clear();
        RefPtr<SaveMeLayer> layer = offer();
        const int price = expectedPrices[n];
        EXPECT_EQ(layer->getPrice(), price) << n;
        EXPECT_TRUE(layer->press("yes"));
        EXPECT_FALSE(layer->press("no")) << "closing";
        // The answer is checked after the closing animation, once the dialog has had time to
        // finish.
        director.advance(0.3f);
        expectedGems -= price;
        EXPECT_EQ(gems(), expectedGems) << n;
        EXPECT_EQ(answers, std::vector<bool>{true}) << n;
    }
}

TEST_F(SaveMeTest, ShortOfGemsTheOfferStaysWithoutItsClockUntilNo) {
    setGems(0);
    RefPtr<SaveMeLayer> layer = offer();
    // True because the press was taken, although nothing is paid and the dialog stays open. It
    // stops the clock, which gives the player time.
    EXPECT_TRUE(layer->press("yes"));
    EXPECT_FALSE(layer->isCountingDown());
    // Seven seconds, past the five of the clock: had it kept running, it would have declined by
    // now.
    director.advance(float(seconds) + 2);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(layer->press("no"));
    director.advance(0.3f);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(gems(), 0);
}

TEST_F(SaveMeTest, TheCountdownDeclinesOnceWhenItRunsOut) {
    RefPtr<SaveMeLayer> layer = offer();
    // With the 0.3 s of the opening, 3.8 s have passed, short of the 5 s clock. Two more seconds
    // make 5.8, so the back key comes after the clock has run out and must not add a second
    // answer.
    director.advance(float(seconds) - 1.5f);
    EXPECT_TRUE(answers.empty());
    director.advance(2);
    input.pressKey(engine::KeyCode::BACK);
    director.advance(1);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(layer->getParent(), nullptr);
}

TEST_F(DialogsTest, WinTitleAndEggsFollowTheEggsCollected) {
    const char* titles[] = {"Cheers!", "Good!", "Well Done!", "Excellent!", "Level Cleared"};
    // The index is the number of eggs, from 0 to 4.
    for (int eggs = 0; eggs <= 4; ++eggs) EXPECT_STREQ(WinLayer::titleFor(eggs), titles[eggs]) << eggs;
    // Set before the dialog is created, which is when the title is chosen.
    PlayerManager::getInstance()->addEggs(2);
    RefPtr<WinLayer> win = WinLayer::create({});
    EXPECT_EQ(win->getTitle()->getString(), "Well Done!");
}

TEST_F(DialogsTest, TheFirstShareOfAWinPaysItsBonusOnceAndShareComesBack) {
    // The pairs fit a twentieth of the coins gained, rounded down, but at least 1: 19 / 20 gives 0
    // and is raised to 1, 45 / 20 gives 2, and 400 / 20 gives 20.
    const std::pair<int, int> bonuses[] = {{0, 1}, {19, 1}, {45, 2}, {400, 20}};
    for (auto [gained, bonus] : bonuses) EXPECT_EQ(WinLayer::shareBonus(gained), bonus) << gained;
    ProfileManager::getInstance()->getGold().setValue(10);
    RefPtr<WinLayer> win = WinLayer::create(recorder(calls));
    open(*win);
    EXPECT_TRUE(win->press("share"));
    EXPECT_TRUE(win->isShareEnabled()) << "the post failed: share works again";
    EXPECT_TRUE(win->press("share"));
    // No coins were gained here, so the bonus is the least one: 10 + 1 = 11. It is paid on the
    // first press even though the post failed, and the second press adds nothing.
    EXPECT_EQ(ProfileManager::getInstance()->getGold().getValue(), 11);
    EXPECT_EQ(win->getShownCoins(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"share", "share"}));
}

TEST_F(DialogsTest, EndOfLevelButtonsCloseTheDialogBeforeTheirActionAndRunOnce) {
    struct Case {
        const char* label;
        std::function<RefPtr<DialogLayer>(DialogLayer::EndActions)> make;
        // Gets the fixture as an argument because the table's functions capture nothing.
        std::function<void(DialogsTest&, DialogLayer&)> act;
        const char* expected;
    };
    // Two cases send a second input while the dialog is closing, and that one has to be dropped.
    // Back on the win and lose dialogs means the level selection.
    const Case cases[] = {
        {"win next", [](auto a) { return RefPtr<DialogLayer>(WinLayer::create(a)); },
         [](DialogsTest& t, DialogLayer& d) {
             t.tap(d, "next");
             t.tap(d, "levels");
         },
         "next"},
        {"win back", [](auto a) { return RefPtr<DialogLayer>(WinLayer::create(a)); },
         [](DialogsTest& t, DialogLayer&) { t.input.pressKey(engine::KeyCode::BACK); }, "levels"},
        {"lose restart", [](auto a) { return RefPtr<DialogLayer>(LoseLayer::create(a)); },
         [](DialogsTest& t, DialogLayer& d) {
             t.tap(d, "restart");
             t.input.pressKey(engine::KeyCode::BACK);
         },
         "restart"},
        {"lose back", [](auto a) { return RefPtr<DialogLayer>(LoseLayer::create(a)); },
         [](DialogsTest& t, DialogLayer&) { t.input.pressKey(engine::KeyCode::BACK); }, "levels"},
    };
    for (const Case& c : cases) {
        calls.clear();
        RefPtr<DialogLayer> dialog = c.make(recorder(calls));
        open(*dialog);
        c.act(*this, *dialog);
        // The input has only started the closing; the action waits until the dialog has left the
        // scene, so it does not run with the dialog still in place.
        EXPECT_TRUE(calls.empty()) << c.label << ": the dialog closes first";
        director.advance(0.3f);
        EXPECT_EQ(calls, std::vector<std::string>{c.expected}) << c.label;
        EXPECT_EQ(dialog->getParent(), nullptr) << c.label;
    }
}

}  // namespace
