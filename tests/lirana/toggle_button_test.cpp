/*
 * Taps, drags and cancels touches on a toggle button and checks its state, the frame it shows and
 * what its callback was told. The first test plays one series of steps in single-touch and then in
 * multi-touch mode, each step building on the state left by the one before. The second checks that
 * outside changes to delegate and frame do not take hold, and that creation fails without both
 * frames.
 */
#include "lirana/toggle_button.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/input_injector.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"

namespace {

using engine::RefPtr;
using engine::SpriteFrame;
using engine::Vec2;
using Lirana::ToggleButton;

RefPtr<SpriteFrame> frame(const engine::Color4B& colour) {
    return SpriteFrame::create(testing_support::solidTexture(40, 40, colour), engine::Rect(0, 0, 40, 40));
}

class ToggleButtonTest : public testing::Test {
protected:
    RefPtr<ToggleButton> make(bool multitouch) {
        RefPtr<ToggleButton> t = ToggleButton::createWithSpriteFrame(
            on, off, [this](ToggleButton*, bool state) { told.push_back(state); }, multitouch);
        t->setPosition(centre);
        t->setTouchEnabled(true);
        director.scene()->addChild(t);
        return t;
    }

    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    // Members are built in order of declaration, so these textures are made after the director and
    // released before it.
    RefPtr<SpriteFrame> on = frame(engine::Color4B::WHITE), off = frame(engine::Color4B::BLACK);
    std::vector<bool> told;
    const Vec2 centre{300, 300};
};

TEST_F(ToggleButtonTest, OnlyATouchLiftedInsideSwitchesAndTells) {
    for (bool multitouch : {false, true}) {
        told.clear();
        RefPtr<ToggleButton> t = make(multitouch);
        EXPECT_FALSE(t->isOn());
        EXPECT_TRUE(t->isFrameDisplayed(off.get())) << "starts off";
        const struct {
            const char* name;
            std::function<void()> act;
            bool on;
            // The whole history since the list was cleared, so a step that must stay silent
            // repeats the list of the step before.
            std::vector<bool> told;
        } steps[] = {
            {"tap", [&] { input.tap(centre); }, true, {true}},
            {"lifted outside", [&] { input.drag(centre, centre + Vec2(100, 0), 1); }, true, {true}},
            {"cancelled",
             [&] {
                 input.touchDown(0, centre);
                 input.touchCancel(0, centre);
             },
             true,
             {true}},
            {"tap again", [&] { input.tap(centre); }, false, {true, false}},
        };
        for (const auto& step : steps) {
            step.act();
            EXPECT_EQ(t->isOn(), step.on) << step.name << (multitouch ? " (multi-touch)" : "");
            EXPECT_EQ(told, step.told) << step.name << (multitouch ? " (multi-touch)" : "");
        }
        // The second tap left the button off, so this is a real change of state, and the count
        // still stays at the two taps.
        t->setOn(true);
        EXPECT_TRUE(t->isFrameDisplayed(on.get()));
        EXPECT_EQ(told.size(), 2u) << "setOn is silent";
        // The next pass puts its button at the same centre, so this one has to leave the scene
        // first.
        t->removeFromParent();
    }
}

TEST_F(ToggleButtonTest, ItsDelegatesFrameAndEffectAreItsOwnAndBothFramesAreNeeded) {
    RefPtr<ToggleButton> t = make(false);
    // Had this delegate been accepted, its false would refuse the touch. The tap below still
    // switches and tells, and the off frame is still the one shown, so neither call had an effect.
    t->setSingleTouchDelegate([](Lirana::Button*, engine::Touch*, Lirana::TouchPhase) { return false; }, true);
    t->replaceSpriteFrame(frame(engine::Color4B::RED));
    EXPECT_TRUE(t->isFrameDisplayed(off.get()));
    input.tap(centre);
    EXPECT_EQ(told, std::vector<bool>{true});

    testing_support::LogCapture log;
    EXPECT_FALSE(ToggleButton::createWithSpriteFrame(on, nullptr, nullptr));
    EXPECT_FALSE(ToggleButton::createWithSpriteFrameName("no-on.png", "no-off.png", nullptr));
    EXPECT_EQ(log.count("no-on.png"), 1);
}

}  // namespace
