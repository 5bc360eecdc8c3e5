/*
 * Sends injected touches to buttons and checks what their delegates, their scroll view and their
 * pictures do in answer. Recorded phases are compared as one string, such as "BEGAN ENDED". The
 * delegate's answer to BEGAN steers the rest: true keeps the press, while false lets it fall to a
 * button below or, with a scroll view set, holds it for that view. Where pictures animate, the
 * director's clock is moved by hand, so a check can be placed just before or just after a change.
 */
#include "lirana/button.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/event_listener.hpp"
#include "engine/core/touch.hpp"
#include "lirana/tiled_button.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/recording_scroll_view.hpp"
#include "tests/support/render_probe.hpp"

namespace {

using engine::RefPtr;
using engine::Vec2;
using Lirana::Button;
using Lirana::TouchPhase;

std::string nameOf(TouchPhase p) {
    // Indexed by the phase's numeric value, so the order here must match that of TouchPhase. A
    // phase added there needs a name here too, or the index runs past the end.
    static const char* const names[] = {"BEGAN", "MOVED", "ENDED", "CANCELLED", "ABANDONED"};
    return names[int(p)];
}

// Hears a button's delegate calls; answers `accept` to BEGAN.
struct Recorder {
    std::vector<TouchPhase> phases;
    bool accept = true;
    // The closure keeps a pointer to this Recorder, which must therefore outlive every touch its
    // button can still hear. `accept` is read at each call, so a test may change it after the
    // button is made.
    Button::SingleTouchDelegate delegate() {
        return [this](Button*, engine::Touch*, TouchPhase p) {
            phases.push_back(p);
            return accept;
        };
    }
    std::string story() const {
        std::string out;
        for (TouchPhase p : phases) out += (out.empty() ? "" : " ") + nameOf(p);
        return out;
    }
};

class ButtonTest : public testing::Test {
protected:
    // A frameless button of 100 x 60 around (200, 300), touch on, in the scene.
    RefPtr<Button> place(Button::SingleTouchDelegate delegate, engine::Node* parent = nullptr) {
        RefPtr<Button> b = Button::create(std::move(delegate));
        b->setContentSize(engine::Size(100, 60));
        b->setPosition(200, 300);
        // Touch can be enabled before the button joins the scene. Leaving the scene turns it off,
        // so a button that is added a second time needs this call again.
        b->setTouchEnabled(true);
        (parent ? parent : director.scene())->addChild(b);
        return b;
    }
    static RefPtr<engine::SpriteFrame> frame(const engine::Color4B& colour, int side = 40) {
        return engine::SpriteFrame::create(testing_support::solidTexture(side, side, colour),
                                           engine::Rect(0, 0, float(side), float(side)));
    }

    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    const Vec2 centre{200, 300};
};

TEST_F(ButtonTest, ADelegateRefusingTheTouchLetsItFallToTheButtonBelow) {
    Recorder below, above;
    // Both buttons cover the same area, and the one added later is asked first. After refusing
    // BEGAN it hears nothing more of that touch, not even its end.
    place(below.delegate());
    above.accept = false;
    place(above.delegate());
    input.tap(centre);
    EXPECT_EQ(above.story(), "BEGAN");
    EXPECT_EQ(below.story(), "BEGAN ENDED");
}

TEST_F(ButtonTest, APressDraggedPastTheThresholdGoesToTheScrollViewAndIsAbandoned) {
    Recorder r;
    RefPtr<Button> b = place(r.delegate());
    testing_support::RecordingScrollView view(Lirana::ScrollViewProtocol::HORIZONTAL, 10);
    b->setScrollView(&view);
    // The move to 5 stays under the threshold and the move to 20 passes it. That crossing move
    // reaches the view as BEGAN, so only the move to 40 arrives as MOVED, followed by ENDED. The
    // button hears ABANDONED in place of the crossing move and nothing afterwards.
    input.touchDown(0, centre);
    input.touchMove(0, centre + Vec2(5, 0));
    EXPECT_EQ(r.story(), "BEGAN MOVED") << "under the threshold the button keeps the press";
    EXPECT_TRUE(view.phases.empty());
    input.touchMove(0, centre + Vec2(20, 0));
    input.touchMove(0, centre + Vec2(40, 0));
    input.touchUp(0, centre + Vec2(40, 0));
    EXPECT_EQ(view.story(), "BEGAN MOVED ENDED");
    EXPECT_EQ(r.story(), "BEGAN MOVED ABANDONED") << "no ENDED after the hand-over";
    // Along the other axis a drag is no scroll.
    r.phases.clear();
    view.phases.clear();
    // The 25 travelled here is more than the 20 that handed the press over before, so it is the
    // direction and not the length that leaves the press with the button.
    input.drag(centre, centre + Vec2(0, 25), 2);
    EXPECT_EQ(r.story(), "BEGAN MOVED MOVED ENDED");
    EXPECT_TRUE(view.phases.empty());
}

TEST_F(ButtonTest, ARefusedPressInsideAScrollViewIsHeldForTheViewWithAShortPulse) {
    Recorder r;
    // Without a scroll view this refusal would let the touch fall through. With one set the button
    // still holds the touch, but on behalf of the view, and the delegate hears nothing of a plain
    // tap after its BEGAN.
    r.accept = false;
    RefPtr<Button> b = Button::createWithSpriteFrame(frame(engine::Color4B::RED), r.delegate(), true);
    b->setPosition(centre);
    b->setTouchEnabled(true);
    director.scene()->addChild(b);
    testing_support::RecordingScrollView view;
    b->setScrollView(&view);

    // A tap under the threshold: the view hears the whole of it, never an end it did not begin.
    input.touchDown(0, centre);
    // The overlay exists because the button has both a frame and the pop-out flag. It is asserted
    // before use, as a button without a frame has none.
    engine::Sprite* overlay = b->getPopoutOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_NE(overlay->getActionByTag(Button::POPOUT_RELEASE_TAG), nullptr) << "a pulse, not a held press";
    input.touchUp(0, centre);
    EXPECT_EQ(view.story(), "BEGAN ENDED");
    // The pulse has to run out by itself within this time, leaving the overlay hidden and back at
    // scale 1, ready for the next press.
    director.advance(0.2f);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FLOAT_EQ(overlay->getScale(), 1);

    // A drag: one BEGAN, at the hand-over.
    view.phases.clear();
    // Of the three moves the first stays under the threshold, the second hands over as BEGAN and
    // the third arrives as MOVED.
    input.drag(centre, centre + Vec2(30, 0), 3);
    EXPECT_EQ(view.story(), "BEGAN MOVED ENDED");
    // The first BEGAN is left over from the tap above. The second comes from the drag, whose
    // hand-over is reported as ABANDONED even though the delegate had refused the press.
    EXPECT_EQ(r.story(), "BEGAN BEGAN ABANDONED");
}

TEST_F(ButtonTest, AButtonIgnoringItsScrollViewNeitherAsksNorFeedsIt) {
    Recorder r;
    RefPtr<Button> b = place(r.delegate());
    // The view covers only the left of the screen: the button lies outside it.
    testing_support::RecordingScrollView view(Lirana::ScrollViewProtocol::HORIZONTAL, 10, engine::Rect(0, 0, 100, 640));
    b->setScrollView(&view);
    input.tap(centre);
    EXPECT_EQ(r.story(), "") << "a touch outside the view is not claimed";

    // Ignoring the view lifts both of its effects: the press at x = 200 is claimed although the
    // view ends at 100, and a drag of 40 along the view's axis stays with the button up to ENDED.
    b->setIgnoringScrollView(true);
    input.drag(centre, centre + Vec2(40, 0), 2);
    EXPECT_EQ(r.story(), "BEGAN MOVED MOVED ENDED");
    EXPECT_TRUE(view.phases.empty());
}

TEST_F(ButtonTest, HiddenButtonsClaimNoTouch) {
    Recorder below, above, multi;
    place(below.delegate());
    auto panel = engine::Node::create();
    director.scene()->addChild(panel);
    RefPtr<Button> top = place(above.delegate(), panel.get());
    // The multi-touch button stands apart because a tap at the centre is claimed by a single-touch
    // button and does not reach it. Only a tap at a place of its own can show whether hiding the
    // panel silences it.
    const Vec2 elsewhere(500, 300);
    RefPtr<Button> all = Button::create(Button::MultiTouchDelegate(
        [&](Button*, const std::vector<engine::Touch*>&, TouchPhase p) { multi.phases.push_back(p); }));
    all->setContentSize(engine::Size(100, 60));
    all->setPosition(elsewhere);
    all->setTouchEnabled(true);
    panel->addChild(all);

    top->setVisible(false);
    input.tap(centre);
    EXPECT_EQ(above.story(), "");
    EXPECT_EQ(below.story(), "BEGAN ENDED");

    // The button's own flag is true again here, so the silence that follows can come only from its
    // hidden parent. Checking just the button's own visibility would not be enough.
    top->setVisible(true);
    panel->setVisible(false);  // a hidden HUD, a covered panel
    below.phases.clear();
    input.tap(centre);
    input.tap(elsewhere);
    EXPECT_EQ(above.story(), "");
    EXPECT_EQ(multi.story(), "");
    EXPECT_EQ(below.story(), "BEGAN ENDED");

    panel->setVisible(true);
    input.tap(elsewhere);
    EXPECT_EQ(multi.story(), "BEGAN ENDED");
    // Hidden while held: the touch it heard begin still ends, so nothing stays pressed.
    input.touchDown(0, elsewhere);
    panel->setVisible(false);
    input.touchUp(0, elsewhere);
    EXPECT_EQ(multi.story(), "BEGAN ENDED BEGAN ENDED");
}

TEST_F(ButtonTest, LeavingTheSceneDisablesTouchAndEnteringAgainDoesNotRestoreIt) {
    Recorder r;
    RefPtr<Button> b = place(r.delegate());
    EXPECT_TRUE(b->isTouchEnabled());
    // The local reference keeps the button alive through the removal, so the same object, with its
    // delegate still set, can be added again below.
    b->removeFromParent();
    EXPECT_FALSE(b->isTouchEnabled());
    director.scene()->addChild(b);
    input.tap(centre);
    EXPECT_EQ(r.story(), "");
    b->setTouchEnabled(true);
    input.tap(centre);
    EXPECT_EQ(r.story(), "BEGAN ENDED");
}

TEST_F(ButtonTest, AFramelessButtonDrawsNothingYetTakesTouchesOverItsSize) {
    int presses = 0;
    place(Button::createSimpleDelegate([&] { ++presses; }));
    auto image = testing_support::renderTree(*director.scene(), 960, 640)->readPixels();
    // The target is cleared to opaque black, so black at the button's centre means that nothing
    // was drawn there.
    EXPECT_EQ(testing_support::pixelAt(*image, 200, 300), engine::Color4B::BLACK);
    // Half the size is 50 x 30, so an offset of (45, 25) lies 5 inside both edges.
    input.tap(centre + Vec2(45, 25));  // near a corner of its 100 x 60
    EXPECT_EQ(presses, 1);
}

TEST_F(ButtonTest, TheSimpleDelegateFiresOnlyForATouchLiftedInside) {
    int presses = 0;
    place(Button::createSimpleDelegate([&] { ++presses; }));
    // Each row starts with a press at the centre, so only the way the touch ends differs. The drag
    // of 200 finishes well past the half width of 50, and a cancel does not count as a lift even
    // at the centre.
    const struct {
        const char* name;
        std::function<void(testing_support::InputInjector&)> act;
        int presses;
    } cases[] = {
        {"lifted inside", [&](auto& in) { in.tap(centre); }, 1},
        {"slid out and lifted outside", [&](auto& in) { in.drag(centre, centre + Vec2(200, 0), 2); }, 0},
        {"cancelled inside",
         [&](auto& in) {
             in.touchDown(0, centre);
             in.touchCancel(0, centre);
         },
         0},
    };
    for (const auto& c : cases) {
        // The delegate counts into this outer variable, which the rows share. The expected number
        // is the row's own field of the same name.
        presses = 0;
        c.act(input);
        EXPECT_EQ(presses, c.presses) << c.name;
    }
}

TEST_F(ButtonTest, MultiTouchHearsEveryFingerOrFollowsOneAndSwallowsNothing) {
    std::vector<std::string> heard;
    RefPtr<Button> b = Button::create(
        Button::MultiTouchDelegate([&](Button*, const std::vector<engine::Touch*>& touches, TouchPhase p) {
            // One call can carry several fingers, so each gets an entry of its own, such as "BEGAN
            // 1", where the number is the touch id.
            for (engine::Touch* t : touches) heard.push_back(nameOf(p) + " " + std::to_string(t->getId()));
        }));
    b->setContentSize(engine::Size(100, 60));
    b->setPosition(centre);
    b->setTouchEnabled(true);
    director.scene()->addChild(b);
    int others = 0;  // another all-at-once listener still hears the touches
    auto listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<engine::Touch*>& t, engine::Event*) { others += int(t.size()); };
    director.director().getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    const Vec2 outside(700, 100);
    input.touchDown(0, outside);
    input.touchDown(1, centre);
    input.touchUp(0, outside);
    input.touchUp(1, centre);
    EXPECT_EQ(heard, (std::vector<std::string>{"BEGAN 0", "BEGAN 1", "ENDED 0", "ENDED 1"})) << "accepting all";
    // Both fingers count here, the one outside and the one inside. A button that swallowed touches
    // would leave this below 2.
    EXPECT_EQ(others, 2);

    heard.clear();
    // From here the button follows one finger, which must begin inside its bounds. Finger 0 begins
    // outside and is not heard at all, while finger 1 is followed from BEGAN to ENDED.
    b->setAcceptingAllTouches(false);
    input.touchDown(0, outside);  // ignored: it began outside
    input.touchDown(1, centre);
    input.touchUp(0, outside);  // not the followed finger
    input.touchUp(1, centre);
    // The followed finger is gone: a later finger with its id that began outside is no press.
    input.touchDown(1, outside);
    input.touchUp(1, outside);
    EXPECT_EQ(heard, (std::vector<std::string>{"BEGAN 1", "ENDED 1"}));
}

TEST_F(ButtonTest, ThePopOutGrowsOnPressWithoutRestartingAndShrinksOnRelease) {
    RefPtr<Button> b =
        Button::createWithSpriteFrame(frame(engine::Color4B::RED), Button::createSimpleDelegate({}), true);
    b->setPosition(centre);
    b->setTouchEnabled(true);
    director.scene()->addChild(b);
    engine::Sprite* overlay = b->getPopoutOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    // The frame is 40 a side and 44 when enlarged, a factor of 1.1.
    EXPECT_FLOAT_EQ(b->getPopoutScale(), 44.0f / 40.0f);

    // An injected touch also runs one frame, so the sequence takes 1 + 3 + 1 + 3 = 8 frames, about
    // 0.133 s. The press action lasts 0.1 s, or 6 frames, and has ended by then. Had the second
    // finger restarted it at frame 5, it would still be running at the check.
    input.touchDown(0, centre);  // t = 1/60
    director.step(3);            // t = 4/60
    input.touchDown(1, centre);  // a second finger while the press grows: no restart
    director.step(3);            // t = 8/60, past 0.1 s from the first press
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->getActionByTag(Button::POPOUT_PRESS_TAG), nullptr) << "finished, not started again";
    EXPECT_FLOAT_EQ(overlay->getScale(), b->getPopoutScale()) << "stays enlarged while held";

    // Lifting the first finger already starts the shrinking, although the second is still down.
    // The second lift must not add another release action, hence a count of 1 and not 2.
    input.touchUp(0, centre);
    input.touchUp(1, centre);  // the release runs already
    EXPECT_EQ(overlay->getNumberOfRunningActionsByTag(Button::POPOUT_RELEASE_TAG), 1u);
    director.advance(0.1f);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FLOAT_EQ(overlay->getScale(), 1);

    // A frameless button has nothing to enlarge.
    RefPtr<Button> bare = Button::create(Button::createSimpleDelegate({}), true);
    // The flag tells only what was asked for. Code that uses the overlay has to test it for null
    // even when isPopout() is true.
    EXPECT_TRUE(bare->isPopout());
    EXPECT_EQ(bare->getPopoutOverlay(), nullptr);
}

TEST_F(ButtonTest, ATiledButtonShowsItsPressedFrameAndAHeldPassiveTouchRevertsAfterAQuarterSecond) {
    RefPtr<engine::SpriteFrame> normal = frame(engine::Color4B::WHITE), pressed = frame(engine::Color4B::BLACK);
    Recorder r;
    RefPtr<Lirana::TiledButton> b = Lirana::TiledButton::createWithSpriteFrame(normal, pressed, r.delegate());
    ASSERT_TRUE(b);
    b->setPosition(centre);
    b->setTouchEnabled(true);
    director.scene()->addChild(b);

    input.touchDown(0, centre);
    EXPECT_TRUE(b->isFrameDisplayed(pressed.get()));
    input.touchUp(0, centre);
    EXPECT_TRUE(b->isFrameDisplayed(normal.get()));

    testing_support::RecordingScrollView view;
    b->setScrollView(&view);
    r.accept = false;
    input.touchDown(0, centre);  // passive: held for the view
    EXPECT_TRUE(b->isFrameDisplayed(pressed.get()));
    // The revert falls between the two checks: 0.2 s is short of a quarter second and 0.3 s is
    // past it. The finger stays down throughout, so time alone brings the normal frame back, not
    // the release.
    director.advance(0.2f);
    EXPECT_TRUE(b->isFrameDisplayed(pressed.get()));
    director.advance(0.1f);
    EXPECT_TRUE(b->isFrameDisplayed(normal.get()));
    input.touchUp(0, centre);

    // Replacing the frame replaces the normal one.
    RefPtr<engine::SpriteFrame> other = frame(engine::Color4B::RED);
    b->replaceSpriteFrame(other);
    EXPECT_EQ(b->getNormalFrame(), other.get());
}

TEST_F(ButtonTest, DelegatesThatReplaceThemselvesOrRemoveTheirButtonAreSafe) {
    std::vector<std::string> heard;
    RefPtr<Button> b = place(nullptr);
    // Captures too large to sit inside the function object: a delegate freed during its own call
    // would read freed memory, which the sanitizer reports.
    const std::vector<std::string> first(8, "first"), second(8, "second");
    // BEGAN runs the outer delegate, which installs the inner one over itself and then still reads
    // its capture `first`. ENDED runs the inner one, which removes the button and then still reads
    // `second`. The button must therefore keep the running function, and itself, alive until the
    // call returns. Reading the captures after the change is what makes a breach visible, so that
    // order matters.
    b->setSingleTouchDelegate([&heard, first, second](Button* button, engine::Touch*, TouchPhase) {
        button->setSingleTouchDelegate([&heard, second](Button* self, engine::Touch*, TouchPhase p) {
            if (p == TouchPhase::ENDED) self->removeFromParent();  // its last reference
            heard.push_back(second.back() + " " + nameOf(p));
            return true;
        });
        heard.push_back(first.back());
        return true;
    });
    b = nullptr;  // the scene holds the only reference now
    input.tap(centre);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second ENDED"}));
    EXPECT_EQ(director.scene()->getChildrenCount(), 0u);
    input.tap(centre);  // nothing left to hear it
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ButtonTest, DelegateSettersSwitchModesOnlyWhenForced) {
    Recorder r;
    // The delegate is empty, yet its type picks the overload and with it the multi-touch mode.
    RefPtr<Button> b = Button::create(Button::MultiTouchDelegate());
    EXPECT_TRUE(b->isMultitouch());
    b->setSingleTouchDelegate(r.delegate());
    EXPECT_TRUE(b->isMultitouch()) << "not forced";
    // Without the force argument a delegate for the other mode is dropped, not stored for a later
    // switch.
    EXPECT_FALSE(b->getSingleTouchDelegate());
    // Touch is turned on first so that the false below proves the change of mode turned it off.
    b->setTouchEnabled(true);
    b->setSingleTouchDelegate(r.delegate(), true);
    EXPECT_FALSE(b->isMultitouch());
    EXPECT_FALSE(b->isTouchEnabled()) << "a change of mode leaves the button disabled";
    EXPECT_TRUE(b->getSingleTouchDelegate());
}

TEST_F(ButtonTest, MissingPicturesMakeNoButtonAndAreNamedOnce) {
    testing_support::LogCapture log;
    EXPECT_FALSE(Button::createWithSpriteFrameName("no-such.png", Button::SingleTouchDelegate()));
    // Exactly one message is wanted: none would hide the cause, and two would mean the same
    // missing picture is reported twice on the way.
    EXPECT_EQ(log.count("no-such.png"), 1);
    EXPECT_FALSE(Button::createWithFile("no-such-file.png", Button::SingleTouchDelegate()));
    EXPECT_EQ(log.count("no-such-file.png"), 1);
    EXPECT_FALSE(Lirana::TiledButton::createWithSpriteFrameName("no-normal.png", "", Button::SingleTouchDelegate()));
    EXPECT_EQ(log.count("no-normal.png"), 1);

    engine::SpriteFrameCache::getInstance().addSpriteFrame(frame(engine::Color4B::RED), "there.png");
    EXPECT_TRUE(Lirana::TiledButton::createWithSpriteFrameName("there.png", "", Button::SingleTouchDelegate()))
        << "the pressed picture is optional";
    // An empty pressed name means no pressed picture, but a name that cannot be found fails the
    // whole button, even with a valid normal picture.
    EXPECT_FALSE(
        Lirana::TiledButton::createWithSpriteFrameName("there.png", "not-there.png", Button::SingleTouchDelegate()));
    // This fixture has no TearDown to free the cache, so there.png is dropped here to keep it from
    // later tests.
    engine::SpriteFrameCache::freeInstance();

    // Without a parent there is no space to be inside of.
    RefPtr<Button> loose = Button::create(Button::SingleTouchDelegate());
    loose->setContentSize(engine::Size(100, 100));
    // The point (10, 10) is well within a size of 100 x 100, so the false answer comes from the
    // missing parent and not from the distance.
    EXPECT_FALSE(loose->isInsideBounds(10, 10));
}

}  // namespace
