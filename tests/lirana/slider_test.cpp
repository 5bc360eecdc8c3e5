/*
 * Drives sliders through their setters and through injected touches, and checks that the stored
 * value, the fraction, the fill and the thumb agree. The fixture's make() puts each slider into
 * the director's scene with touch on and a callback that appends to a shared list, so a test can
 * compare what was reported with what was stored. The vertical slider and the optional parts are
 * tested on sliders built directly, outside the scene.
 */
#include "lirana/slider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tests/support/input_injector.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/recording_scroll_view.hpp"
#include "tests/support/render_probe.hpp"

namespace {

using engine::RefPtr;
using engine::SpriteFrame;
using engine::Vec2;
using Lirana::Slider;

RefPtr<SpriteFrame> frame(float w, float h) {
    return SpriteFrame::create(testing_support::solidTexture(int(w), int(h), engine::Color4B::WHITE),
                               engine::Rect(0, 0, w, h));
}

class SliderTest : public testing::Test {
protected:
    // 200 x 20 around (300, 300): the track runs from x 200 to 400.
    RefPtr<Slider> make(float fillWidth = 200) {
        // The second frame is the fill, the one whose width a test may choose. The callback
        // captures the fixture, so a slider must not report after the fixture has gone.
        RefPtr<Slider> s = Slider::createWithSpriteFrame(frame(200, 20), frame(fillWidth, 10), frame(20, 20),
                                                         [this](Slider*, float v) { reported.push_back(v); });
        s->setContentSize(engine::Size(200, 20));
        s->setValues(0, 1, 0);
        s->setPosition(300, 300);
        s->setTouchEnabled(true);
        director.scene()->addChild(s);
        return s;
    }
    // The fill is cropped, not scaled, so the width of its texture rectangle tells how much shows:
    // a quarter of a 200 wide picture is 50.
    static float fillWidth(const Slider& s) { return s.getFill()->getTextureRect().size.width; }

    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    std::vector<float> reported;
};

TEST_F(SliderTest, ValuesOutsideTheRangeAreRefusedAndTheDrawingStaysInsideItsFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(Slider&)> act;
        float current, fraction, fill, thumbX;
    };
    // The two setters differ. setCurrentValue() refuses 1.5 or NaN and the value stays 0, while
    // setValues() stores what it is given, even 5 in a range of 0 to 1. The fraction is then held
    // between 0 and 1, so 5 draws as full and -3 as empty.
    const Case cases[] = {
        {"in range", [](Slider& s) { s.setCurrentValue(0.25f); }, 0.25f, 0.25f, 50, 50},
        {"above the range", [](Slider& s) { s.setCurrentValue(1.5f); }, 0, 0, 0, 0},
        {"not a number", [nan](Slider& s) { s.setCurrentValue(nan); }, 0, 0, 0, 0},
        {"an empty range is full", [](Slider& s) { s.setValues(2, 2, 2); }, 2, 1, 200, 200},
        {"unchecked above", [](Slider& s) { s.setValues(0, 1, 5); }, 5, 1, 200, 200},
        {"unchecked below", [](Slider& s) { s.setValues(0, 1, -3); }, -3, 0, 0, 0},
        {"a range of NaN", [nan](Slider& s) { s.setValues(0, nan, 0.5f); }, 0.5f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RefPtr<Slider> s = make();
        c.act(*s);
        EXPECT_FLOAT_EQ(s->getCurrentValue(), c.current) << c.name;
        EXPECT_FLOAT_EQ(s->getFraction(), c.fraction) << c.name;
        EXPECT_FLOAT_EQ(fillWidth(*s), c.fill) << c.name;
        EXPECT_FLOAT_EQ(s->getThumb()->getPositionX(), c.thumbX) << c.name;
        // Takes the slider out of the scene before the next case adds another at the same place.
        s->removeFromParent();
    }
    // A fill picture shorter than the range is never drawn wider than itself.
    RefPtr<Slider> short_ = make(120);
    short_->setCurrentValue(1);
    EXPECT_FLOAT_EQ(fillWidth(*short_), 120);
    // Without a length every position is the minimum.
    short_->setContentSize(engine::Size::ZERO);
    // A zero length leaves nothing to divide the position by, so the answer falls back to the
    // minimum, for NaN as well.
    EXPECT_FLOAT_EQ(short_->getValueFromPosition(50), 0);
    EXPECT_FLOAT_EQ(short_->getValueFromPosition(nan), 0);
}

TEST_F(SliderTest, DraggingSetsTheValueAndPastTheEndKeepsTheLastAcceptedOne) {
    RefPtr<Slider> s = make();
    // The track starts at x 200, so 250 is 50 of 200 along it: 0.25. The move to 350 gives 0.75.
    input.touchDown(0, Vec2(250, 300));
    EXPECT_TRUE(s->isDragging());
    input.touchMove(0, Vec2(350, 300));
    input.touchMove(0, Vec2(460, 300));  // past the end: 1.3 is refused
    input.touchUp(0, Vec2(460, 300));
    EXPECT_FALSE(s->isDragging());
    // Two events follow the move to 0.75, the refused move and the release, yet together they add
    // a single report, of the value that was kept.
    EXPECT_EQ(reported, (std::vector<float>{0.25f, 0.75f, 0.75f}));
    EXPECT_FLOAT_EQ(s->getCurrentValue(), 0.75f);
    // The refused 1.3 does not touch the previous value either, which remains the one before 0.75.
    EXPECT_FLOAT_EQ(s->getPreviousValue(), 0.25f);
}

TEST_F(SliderTest, ADragAcrossTheSliderGoesToAScrollViewOfThatAxisOnly) {
    for (auto axis : {Lirana::ScrollViewProtocol::VERTICAL, Lirana::ScrollViewProtocol::HORIZONTAL}) {
        RefPtr<Slider> s = make();
        testing_support::RecordingScrollView view(axis, 10);
        s->setScrollView(&view);
        input.touchDown(0, Vec2(250, 300));
        EXPECT_TRUE(s->isIgnoringScrollView()) << "a press on the track drags the slider";
        input.touchMove(0, Vec2(260, 315));  // across by less than the slider's 20
        EXPECT_TRUE(s->isIgnoringScrollView());
        // Now 30 away from the press, more than the slider's 20. At x 270 the value is 70 / 200 =
        // 0.35, where it stays if the vertical view takes over; otherwise the next move to 280
        // makes it 0.4.
        input.touchMove(0, Vec2(270, 330));  // across by more
        input.touchMove(0, Vec2(280, 345));
        input.touchUp(0, Vec2(280, 345));
        if (axis == Lirana::ScrollViewProtocol::VERTICAL) {
            EXPECT_EQ(view.story(), "BEGAN ENDED") << "handed over on the move after the slider let go";
            EXPECT_FALSE(s->isDragging());
            EXPECT_NEAR(s->getCurrentValue(), 0.35f, 1e-5) << "the value stops where the hand-over began";
        } else {
            EXPECT_EQ(view.story(), "") << "a view along the slider never takes its drag";
            EXPECT_NEAR(s->getCurrentValue(), 0.4f, 1e-5);
        }
        // The slider was given the address of a local view, so it leaves the scene while that view
        // still exists.
        s->removeFromParent();
    }
}

TEST_F(SliderTest, AVerticalSliderFillsFromTheBottomByItsHeight) {
    RefPtr<Slider> s = Slider::createWithSpriteFrame(frame(20, 200), frame(10, 200), frame(20, 20), nullptr);
    s->setOrientation(Slider::VERTICAL);
    s->setContentSize(engine::Size(20, 200));
    s->setValues(0, 10, 5);
    EXPECT_FLOAT_EQ(s->getValueFromPosition(50), 2.5f);
    const engine::Rect fill = s->getFill()->getTextureRect();
    // Value 5 of 10 shows 100 of the 200 rows. The rectangle starts at row 100, and the anchor at
    // the bottom edge makes the fill grow upward.
    EXPECT_EQ(fill, engine::Rect(0, 100, 10, 100)) << "the picture's lower half, rows counted downward";
    EXPECT_EQ(s->getFill()->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(s->getThumb()->getPositionY(), 100);
}

TEST_F(SliderTest, PartsAreOptionalButANamedPartMustExist) {
    testing_support::LogCapture log;
    EXPECT_TRUE(Slider::createWithSpriteFrame(nullptr, nullptr, nullptr, nullptr));
    // Null frames merely leave parts out, but a name that finds no frame makes the whole creation
    // fail and is logged once.
    EXPECT_FALSE(Slider::createWithSpriteFrameName("", "no-fill.png", "", nullptr));
    EXPECT_EQ(log.count("no-fill.png"), 1);
}

}  // namespace
