#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
    void TearDown() override {
        Lirana::BackKeyUtils::freeInstance();
        SoundDriver::freeInstance();
        PlayerManager::freeInstance();
        ProfileManager::freeInstance();
        engine::FileUtils::freeInstance();
    }
    // Shown and fully open.
    void open(DialogLayer& dialog) {
        dialog.show();
        director.advance(0.3f);
    }
    engine::Vec2 centreOf(DialogLayer& dialog, const std::string& button) const {
        engine::Node* node = dialog.getPanel()->getChildByName(button);
        EXPECT_NE(node, nullptr) << button;
        if (!node) return {};
        return node->convertToWorldSpace(
            engine::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    void tap(DialogLayer& dialog, const std::string& button) { input.tap(centreOf(dialog, button)); }

    testing_support::TempDir dir;
    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    std::vector<std::string> calls;
};

TEST_F(DialogsTest, EachDialogDrawsItsTitleOnAPanelOverTheShadedGame) {
    struct Case {
        const char* name;
        std::function<RefPtr<DialogLayer>()> make;
        const char* title;
        int z;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"pause",
         [] { return RefPtr<DialogLayer>(PauseLayer::create({}, {}, {})); },
         "Paused",
         100,
         {"resume", "restart", "quit"}},
        {"save me", [] { return RefPtr<DialogLayer>(SaveMeLayer::create({})); }, "SAVE ME!", 10, {}},
        {"win",
         [] { return RefPtr<DialogLayer>(WinLayer::create({}, {}, {})); },
         "Level complete",
         100,
         {"restart", "levels", "next"}},
        {"lose",
         [] { return RefPtr<DialogLayer>(LoseLayer::create({}, {})); },
         "Level failed",
         100,
         {"restart", "levels"}},
        {"missions", [] { return RefPtr<DialogLayer>(MissionsLayer::create({})); }, "Missions", 100, {"close"}},
    };
    for (const Case& c : cases) {
        RefPtr<DialogLayer> dialog = c.make();
        ASSERT_TRUE(dialog) << c.name;
        dialog->show();
        // The save-me stand-in answers on the next frame; draw it before.
        if (std::string(c.name) != "save me") director.advance(0.3f);
        EXPECT_EQ(dialog->getParent(), director.scene()) << c.name;
        EXPECT_EQ(dialog->getLocalZOrder(), c.z) << c.name;
        EXPECT_EQ(dialog->getTitle()->getString(), c.title) << c.name;
        EXPECT_EQ(dialog->getButtonNames(), c.buttons) << c.name;

        if (std::string(c.name) == "save me") {  // caught open: show it as the open dialog looks
            dialog->getPanel()->stopAllActions();
            dialog->getPanel()->setScale(1);
            dialog->getPanel()->setOpacity(255);
            dialog->getChildByName(DialogLayer::SHADE_NAME)->stopAllActions();
            dialog->getChildByName(DialogLayer::SHADE_NAME)->setOpacity(128);
        }
        auto target = testing_support::renderTree(*director.scene(), 960, 640);
        auto picture = target->readPixels();
        testing_support::keepForInspection(*picture, "dialog " + std::string(c.name));
        // The game shows through the shade, darker than white but not black.
        const engine::Color4B corner = pixelAt(*picture, 4, 4);
        EXPECT_LT(corner.r, 200) << c.name;
        EXPECT_GT(corner.r, 40) << c.name;
        // The panel's fill just inside its lower-left corner.
        EXPECT_TRUE(
            testing_support::closeTo(pixelAt(*picture, 480 - 270, 320 - 170), engine::Color4B(38, 70, 120, 255)))
            << c.name << ": " << testing_support::describe(pixelAt(*picture, 480 - 270, 320 - 170));
        // The title is drawn: white text in the band near the panel's top.
        int white = 0;
        for (int x = 280; x < 680; ++x)
            for (int y = 420; y < 470; ++y) white += pixelAt(*picture, x, y).r > 230 && pixelAt(*picture, x, y).b > 230;
        EXPECT_GT(white, 100) << c.name;
        dialog->removeFromParent();
    }
}

TEST_F(DialogsTest, PauseButtonsKeysAndBackReachTheirActionsOnlyOnceTheDialogIsOpen) {
    auto record = [this](const char* what) { return [this, what](PauseLayer&) { calls.push_back(what); }; };
    RefPtr<PauseLayer> pause = PauseLayer::create(record("restart"), record("quit"), record("resume"));
    pause->show();
    input.pressKey(engine::KeyCode::BACK);  // during the opening
    EXPECT_FALSE(pause->press("resume"));
    EXPECT_TRUE(calls.empty());

    director.advance(0.3f);
    input.pressKey(engine::KeyCode::BACK);
    tap(*pause, "restart");
    input.pressKey(engine::KeyCode::Q);
    input.pressKey(engine::KeyCode::ENTER);
    EXPECT_EQ(calls, (std::vector<std::string>{"resume", "restart", "quit", "resume"}));
    EXPECT_EQ(pause->getParent(), director.scene()) << "the caller decides when to close";
}

TEST_F(DialogsTest, ADialogTakesEveryTouchSoTheGameUnderItHearsNone) {
    int heard = 0;
    auto below = engine::EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++heard > 0; };
    director.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        below, director.scene()->getChildren()[0].get());
    input.tap(engine::Vec2(20, 20));
    EXPECT_EQ(heard, 1);
    RefPtr<PauseLayer> pause = PauseLayer::create({}, {}, {});
    open(*pause);
    input.tap(engine::Vec2(20, 20));
    tap(*pause, "quit");
    EXPECT_EQ(heard, 1);
}

TEST_F(DialogsTest, CloseRunsItsFollowUpAfterTheAnimationAndLeavesTheSceneOnce) {
    RefPtr<PauseLayer> pause = PauseLayer::create({}, {}, {});
    open(*pause);
    int then = 0;
    pause->close([&] { ++then; });
    pause->close([&] { then += 10; });
    EXPECT_FALSE(pause->press("resume")) << "closing: no more input";
    director.advance(0.2f);
    EXPECT_EQ(then, 0);
    EXPECT_EQ(pause->getParent(), director.scene());
    director.advance(0.1f);
    EXPECT_EQ(then, 1);
    EXPECT_EQ(pause->getParent(), nullptr);
}

TEST_F(DialogsTest, TheSaveMeStandInDeclinesOnTheNextFrame) {
    std::vector<bool> answers;
    RefPtr<SaveMeLayer> saveMe = SaveMeLayer::create([&](bool saved) { answers.push_back(saved); });
    saveMe->show();
    EXPECT_TRUE(answers.empty()) << "not inside the call that showed it";
    director.step();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(saveMe->getParent(), nullptr);
    director.advance(1);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(DialogsTest, EndOfLevelButtonsCloseTheDialogBeforeTheirActionAndBackLeavesForTheLevels) {
    PlayerManager::getInstance()->addScore(1200);
    auto note = [this](const char* what) { return [this, what] { calls.push_back(what); }; };
    struct Case {
        const char* label;
        std::function<RefPtr<DialogLayer>()> make;
        std::function<void(DialogsTest&, DialogLayer&)> act;
        const char* expected;
    };
    const Case cases[] = {
        {"win next",
         [&] { return RefPtr<DialogLayer>(WinLayer::create(note("restart"), note("levels"), note("next"))); },
         [](DialogsTest& t, DialogLayer& d) { t.tap(d, "next"); }, "next"},
        {"win back",
         [&] { return RefPtr<DialogLayer>(WinLayer::create(note("restart"), note("levels"), note("next"))); },
         [](DialogsTest& t, DialogLayer&) { t.input.pressKey(engine::KeyCode::BACK); }, "levels"},
        {"lose restart", [&] { return RefPtr<DialogLayer>(LoseLayer::create(note("restart"), note("levels"))); },
         [](DialogsTest& t, DialogLayer& d) { t.tap(d, "restart"); }, "restart"},
        {"lose back", [&] { return RefPtr<DialogLayer>(LoseLayer::create(note("restart"), note("levels"))); },
         [](DialogsTest& t, DialogLayer&) { t.input.pressKey(engine::KeyCode::BACK); }, "levels"},
        {"missions back", [&] { return RefPtr<DialogLayer>(MissionsLayer::create(note("closed"))); },
         [](DialogsTest& t, DialogLayer&) { t.input.pressKey(engine::KeyCode::BACK); }, "closed"},
    };
    for (const Case& c : cases) {
        calls.clear();
        RefPtr<DialogLayer> dialog = c.make();
        open(*dialog);
        c.act(*this, *dialog);
        EXPECT_TRUE(calls.empty()) << c.label << ": the dialog closes first";
        EXPECT_TRUE(dialog->isClosing()) << c.label;
        director.advance(0.3f);
        EXPECT_EQ(calls, std::vector<std::string>{c.expected}) << c.label;
        EXPECT_EQ(dialog->getParent(), nullptr) << c.label;
    }
    RefPtr<WinLayer> win = WinLayer::create({}, {}, {});
    EXPECT_EQ(win->getPanel()->getChildByName<engine::Label>("score")->getString(), "Score 1200");
}

}  // namespace
