/*
 * Checks the alert dialog's layout, callbacks, back key handling, touch blocking and dismissal on
 * a director stepped by hand. Plain white pictures of known size stand under the dialog's picture
 * names, so the expected positions can be worked out from them. Most tests build their parameters
 * with params(), whose callbacks note a name in a shared list, then show the dialog with open()
 * and compare that list after taps and keys. The dialog leans on singletons for pictures and back
 * entries, which are set up before each test and freed after it.
 */
#include "screens/alert_dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/scene/label.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using engine::RefPtr;
using engine::Vec2;
using Lirana::BackKeyUtils;

class AlertDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::FileUtils::getInstance().setWritablePath(dir.file("save")));
        // A view of 960 by 640 puts the frame's centre at (480, 320), which the layout test
        // expects.
        Lirana::VisibleView::init(960, 640, 1);
        BackKeyUtils::attachToNotification();
        // The expected positions follow from these sizes. The frame's middle is (300, 190), and a
        // caption at x 110 is centred on a button 220 wide.
        const struct {
            const char* name;
            int w, h;
        } pictures[] = {{AlertDialog::FRAME_PICTURE, 600, 380},
                        {AlertDialog::LONG_BUTTON_NORMAL, 220, 84},
                        {AlertDialog::LONG_BUTTON_PRESSED, 220, 84},
                        {AlertDialog::SHORT_BUTTON_NORMAL, 160, 84},
                        {AlertDialog::SHORT_BUTTON_PRESSED, 160, 84}};
        for (const auto& p : pictures)
            engine::SpriteFrameCache::getInstance().addSpriteFrame(
                engine::SpriteFrame::create(testing_support::solidTexture(p.w, p.h, engine::Color4B::WHITE),
                                            engine::Rect(0, 0, float(p.w), float(p.h))),
                p.name);
    }
    // Pictures and back entries live in singletons and would otherwise carry over into the next
    // test.
    void TearDown() override {
        BackKeyUtils::freeInstance();
        engine::SpriteFrameCache::freeInstance();
        SoundDriver::freeInstance();
        ProfileManager::freeInstance();
        engine::FileUtils::freeInstance();
    }
    // Each callback notes its name and, unless asked not to, dismisses.
    AlertDialog::Callback answer(const std::string& name, bool dismiss = true) {
        // The name and the flag are copied because the callback runs long after answer() has
        // returned. The captured fixture has to outlive the dialog's last callback.
        return [this, name, dismiss](AlertDialog* dialog) {
            answers.push_back(name);
            if (dismiss) dialog->dismiss();
        };
    }
    // The positive answer is always there; the flags add the negative button and a cancel callback
    // of its own. Leaving out the latter is how a test reaches the back key's fallbacks.
    AlertDialog::CreateParams params(bool two, bool cancel) {
        AlertDialog::CreateParams p;
        p.message = "Really?";
        p.positiveText = "Yes";
        p.positiveCallback = answer("positive");
        if (two) {
            p.negativeText = "No";
            p.negativeCallback = answer("negative");
        }
        if (cancel) p.cancelCallback = answer("cancel");
        return p;
    }
    // Takes the parameters by value, so a caller that passes a variable can still read its
    // contentNode afterwards. The returned reference keeps the dialog alive once it has left the
    // scene, which lets tests ask for its parent after a dismissal.
    RefPtr<AlertDialog> open(AlertDialog::CreateParams p) {
        RefPtr<AlertDialog> d = AlertDialog::create(std::move(p));
        EXPECT_TRUE(d);
        if (!d) return d;
        d->show();
        director.advance(AlertDialog::SHOW_SECONDS);
        return d;
    }
    static Vec2 centreOf(engine::Node* node) {
        return node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }

    // Members are destroyed in reverse order, so the temporary directory outlasts the director and
    // the input.
    testing_support::TempDir dir;
    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    std::vector<std::string> answers;
};

TEST_F(AlertDialogTest, ItOpensOverTheScreenWithItsPartsWhereTheFrameSays) {
    RefPtr<AlertDialog> d = AlertDialog::create(params(true, true));
    ASSERT_TRUE(d);
    d->show();
    EXPECT_EQ(d->getParent(), director.scene());
    EXPECT_EQ(d->getLocalZOrder(), AlertDialog::Z_ORDER);
    // Read before a single frame has run, which is why this test calls show() itself instead of
    // open().
    EXPECT_EQ(d->getFrame()->getOpacity(), 0);
    director.advance(AlertDialog::SHOW_SECONDS);
    EXPECT_EQ(d->getFrame()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(d->getFrame()->getScale(), 1);
    EXPECT_EQ(d->getDimRectangle()->getOpacity(), AlertDialog::DIM_OPACITY);
    EXPECT_EQ(d->getFrame()->getPosition(), Vec2(480, 320));
    EXPECT_EQ(d->getFrame()->getLocalZOrder(), 1);
    EXPECT_EQ(d->getBlocker()->getContentSize(), engine::Size(960, 640));
    // Below the frame, so that the dialog's own buttons get their touches before the blocker takes
    // the rest.
    EXPECT_EQ(d->getBlocker()->getLocalZOrder(), -1);
    EXPECT_TRUE(d->getBlocker()->isTouchEnabled());

    struct Place {
        const char* name;
        engine::Node* node;
        Vec2 anchor, position;
    };
    // Positions are in the parent's space. In the 600 by 380 frame the message hangs from 80 below
    // the top, and the buttons keep 80 from the sides and 40 from the bottom. The caption sits 10
    // above the middle of its button: 84 / 2 + 10 = 52.
    const Place two[] = {
        {"message", d->getMessageLabel(), {0.5f, 1}, {300, 300}},
        {"positive", d->getPositiveButton(), {1, 0}, {520, 40}},
        {"negative", d->getNegativeButton(), {0, 0}, {80, 40}},
        {"caption", d->getPositiveButton()->getChildByName(AlertDialog::CAPTION_NAME), {0.5f, 0.5f}, {110, 52}},
    };
    for (const Place& p : two) {
        ASSERT_NE(p.node, nullptr) << p.name;
        EXPECT_EQ(p.node->getAnchorPoint(), p.anchor) << p.name;
        EXPECT_EQ(p.node->getPosition(), p.position) << p.name;
    }
    EXPECT_EQ(d->getPositiveButton()->getChildByName(AlertDialog::CAPTION_NAME)->getLocalZOrder(), 4);

    // This one is never shown: the layout is complete after create(). A single button is centred,
    // its anchor in the middle and its x at half of 600.
    RefPtr<AlertDialog> one = AlertDialog::create(params(false, false));
    EXPECT_EQ(one->getNegativeButton(), nullptr);
    EXPECT_EQ(one->getPositiveButton()->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(one->getPositiveButton()->getPosition(), Vec2(300, 40));
}

TEST_F(AlertDialogTest, BackRunsTheCancelCallbackOrItsFallback) {
    // The rows go down the order of choice: the cancel callback, without it the negative one, and
    // with a single button the positive one.
    const struct {
        const char* name;
        bool two, cancel;
        const char* answered;
    } cases[] = {
        {"its own cancel", true, true, "cancel"},
        {"the negative one", true, false, "negative"},
        {"one button: the positive one", false, false, "positive"},
    };
    for (const auto& c : cases) {
        answers.clear();
        RefPtr<AlertDialog> d = open(params(c.two, c.cancel));
        input.pressKey(engine::KeyCode::BACK);
        EXPECT_EQ(answers, std::vector<std::string>{c.answered}) << c.name;
        // Lets the dismissal finish, so the next case opens on a scene without this dialog.
        director.advance(AlertDialog::DISMISS_SECONDS);
        EXPECT_EQ(d->getParent(), nullptr) << c.name;
    }
}

TEST_F(AlertDialogTest, ACallbackThatDoesNotDismissLeavesTheDialogOpen) {
    AlertDialog::CreateParams p = params(false, false);
    p.positiveCallback = answer("positive", false);
    RefPtr<AlertDialog> d = open(std::move(p));
    input.tap(centreOf(d->getPositiveButton()));
    // There is no cancel or negative callback here, so back falls to the positive one as well, and
    // the same name is noted twice.
    input.pressKey(engine::KeyCode::BACK);
    director.advance(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"positive", "positive"}));
    EXPECT_EQ(d->getParent(), director.scene());
}

TEST_F(AlertDialogTest, AContentNodeTakesThePlaceOfMessageAndButtons) {
    AlertDialog::CreateParams p;
    p.contentNode = engine::Node::create();
    p.positiveCallback = answer("positive");  // no button to run it, and no fallback for back
    // A content node turns the fallback off: back runs a cancel callback or nothing, although a
    // positive callback is set.
    RefPtr<AlertDialog> silent = open(p);
    EXPECT_EQ(p.contentNode->getParent(), silent->getFrame());
    EXPECT_EQ(p.contentNode->getPosition(), Vec2(300, 190));
    EXPECT_EQ(silent->getMessageLabel(), nullptr);
    EXPECT_EQ(silent->getPositiveButton(), nullptr);
    input.pressKey(engine::KeyCode::BACK);
    EXPECT_TRUE(answers.empty());
    // No callback has dismissed this dialog, so it is taken out by hand before the next one opens.
    silent->removeFromParent();

    // A new node is needed because the first one is still a child of the first dialog's frame,
    // which its reference keeps alive.
    p.contentNode = engine::Node::create();
    p.cancelCallback = answer("cancel");
    RefPtr<AlertDialog> d = open(p);
    input.pressKey(engine::KeyCode::BACK);
    EXPECT_EQ(answers, std::vector<std::string>{"cancel"});
}

TEST_F(AlertDialogTest, TheShadeTakesEveryTouchMeantForTheScreenUnderIt) {
    int screenPresses = 0;
    RefPtr<Lirana::Button> screenButton =
        Lirana::Button::create(Lirana::Button::createSimpleDelegate([&] { ++screenPresses; }));
    screenButton->setContentSize(engine::Size(80, 80));
    // The frame covers x 180 to 780 and y 130 to 510, so a tap at (60, 60) can only meet the
    // shade.
    screenButton->setPosition(60, 60);  // outside the frame
    screenButton->setTouchEnabled(true);
    director.scene()->addChild(screenButton);
    // Shows that the button does react without a dialog; otherwise an unchanged count later on
    // would prove nothing.
    input.tap(Vec2(60, 60));
    EXPECT_EQ(screenPresses, 1);

    RefPtr<AlertDialog> d = open(params(true, true));
    input.tap(Vec2(60, 60));
    EXPECT_EQ(screenPresses, 1);
    input.tap(centreOf(d->getNegativeButton()));
    EXPECT_EQ(answers, std::vector<std::string>{"negative"});
}

TEST_F(AlertDialogTest, DismissingRunsOnceIgnoresInputAndLeavesWithItsBackEntry) {
    RefPtr<AlertDialog> d = open(params(true, true));
    EXPECT_EQ(BackKeyUtils::getInstance()->getDepth(), 1u);
    // Counted with the dialog still in the scene, hence one less after it has gone.
    const size_t before = director.scene()->getChildrenCount();
    d->dismiss();
    d->dismiss();
    input.tap(centreOf(d->getPositiveButton()));
    input.pressKey(engine::KeyCode::BACK);
    EXPECT_TRUE(answers.empty()) << "once dismissing, buttons and back do nothing";
    // The tap and the key press have already used up frames since the dismissal began, so fewer
    // steps than its full length are left. The two steps after the check then carry it over the
    // end.
    director.step(int(AlertDialog::DISMISS_SECONDS * 60) - 5);  // 0.2 s from the dismiss, less a frame
    EXPECT_EQ(d->getParent(), director.scene());
    director.step(2);
    EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_EQ(director.scene()->getChildrenCount(), before - 1);
    // The back entry has to go with the dialog, or a later press of back would still be sent to
    // it.
    EXPECT_EQ(BackKeyUtils::getInstance()->getDepth(), 0u);
    d->show();
    EXPECT_EQ(d->getParent(), nullptr) << "a dismissed dialog is not shown again";
}

TEST_F(AlertDialogTest, ShowingTwiceOrWithoutARunningSceneDoesNothing) {
    RefPtr<AlertDialog> d = AlertDialog::create(params(false, false));
    d->show();
    d->show();
    // A second show() that went through would have left a second back entry.
    EXPECT_EQ(BackKeyUtils::getInstance()->getDepth(), 1u);
    EXPECT_EQ(d->getParent(), director.scene());

    RefPtr<AlertDialog> lost = AlertDialog::create(params(false, false));
    // Replacing the director leaves the new one without a scene, so show() finds nothing to attach
    // the dialog to.
    engine::Director::freeInstance();
    engine::Director::getInstance();  // a director with no scene running
    lost->show();
    EXPECT_EQ(lost->getParent(), nullptr);
}

TEST_F(AlertDialogTest, MissingPicturesMakeNoDialogAfterOneDataError) {
    // Throws away the pictures that SetUp registered.
    engine::SpriteFrameCache::freeInstance();
    testing_support::LogCapture log;
    EXPECT_FALSE(AlertDialog::create(params(true, true)));
    // All five pictures are gone, yet one error is logged and it names the frame: creation gives
    // up there instead of reporting each picture.
    EXPECT_EQ(log.count("data error"), 1);
    EXPECT_TRUE(log.contains(AlertDialog::FRAME_PICTURE));
}

}  // namespace
