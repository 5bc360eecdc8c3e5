// What each action does to its node at chosen points of its progress.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/scene/node.hpp"

using namespace engine;

namespace {

using Make = std::function<RefPtr<Action>()>;
using Read = std::function<float(const Node&)>;

// These readers share one signature and return float, so a table row can name the property it
// checks and a single comparison serves them all.
float posX(const Node& n) { return n.getPositionX(); }
float posY(const Node& n) { return n.getPositionY(); }
float rot(const Node& n) { return n.getRotation(); }
float scaleX(const Node& n) { return n.getScaleX(); }
float scaleY(const Node& n) { return n.getScaleY(); }
float opacity(const Node& n) { return n.getOpacity(); }
float red(const Node& n) { return n.getColor().r; }
float visible(const Node& n) { return n.isVisible() ? 1 : 0; }

// One row: build an action, bring it to progress t and read one property. The factory delays
// creation until the test runs, so the static table holds no actions. The value t is a share of
// the whole duration, not seconds: 0.75 of a two second Spawn is 1.5 seconds, when its one second
// rotation has already ended at 90.
struct ProgressCase {
    const char* name;
    Make make;
    float t;
    Read read;
    float expected;
    // Runs before the action starts, for rows that need another starting state: with the scale set
    // to 2, ScaleBy 3 ends at 6.
    std::function<void(Node&)> setup = nullptr;
};

// Every case starts from a node at (10, 20), unscaled, unrotated, opaque and white.
const ProgressCase PROGRESS_CASES[] = {
    {"MoveTo half", [] { return MoveTo::create(1, Vec2(110, 20)); }, 0.5f, posX, 60},
    {"MoveBy quarter", [] { return MoveBy::create(1, Vec2(0, 100)); }, 0.25f, posY, 45},
    {"JumpBy top of first hop", [] { return JumpBy::create(1, Vec2(100, 0), 50, 2); }, 0.25f, posY, 70},
    {"JumpBy x moves evenly", [] { return JumpBy::create(1, Vec2(100, 0), 50, 2); }, 0.25f, posX, 35},
    {"JumpTo lands", [] { return JumpTo::create(1, Vec2(110, 20), 50, 1); }, 1, posY, 20},
    {"BezierBy mid x",
     [] {
         // The points are offsets from the start. Halfway, the cubic weights are 1/8, 3/8, 3/8 and
         // 1/8, so x moves by 37.5 + 12.5 = 50, from 10 to 60.
         return BezierBy::create(1, {{0, 100}, {100, 100}, {100, 0}});
     },
     0.5f, posX, 60},
    {"BezierBy mid y",
     [] {
         // Both inner points add 3/8 of 100 to y, which makes 75 above the start at 20.
         return BezierBy::create(1, {{0, 100}, {100, 100}, {100, 0}});
     },
     0.5f, posY, 95},
    {"BezierTo mid y",
     [] {
         // The same curve in absolute positions: 2.5 + 45 + 45 + 2.5 = 95, equal to the BezierBy
         // result.
         return BezierTo::create(1, {{10, 120}, {110, 120}, {110, 20}});
     },
     0.5f, posY, 95},
    {"ScaleTo uniform", [] { return ScaleTo::create(1, 3); }, 0.5f, scaleX, 2},
    {"ScaleTo x and y", [] { return ScaleTo::create(1, 2, 4); }, 0.5f, scaleY, 2.5f},
    {"ScaleBy multiplies", [] { return ScaleBy::create(1, 3); }, 1, scaleX, 6, [](Node& n) { n.setScale(2); }},
    {"RotateTo plain", [] { return RotateTo::create(1, 90); }, 0.5f, rot, 45},
    {"RotateTo 170 to -170 goes up through 180", [] { return RotateTo::create(1, -170); }, 0.5f, rot, 180,
     [](Node& n) { n.setRotation(170); }},
    {"RotateTo -170 to 170 goes down through -180", [] { return RotateTo::create(1, 170); }, 0.5f, rot, -180,
     [](Node& n) { n.setRotation(-170); }},
    {"RotateTo 270 turns back 90", [] { return RotateTo::create(1, 270); }, 0.5f, rot, -45},
    {"RotateTo lands on the asked angle", [] { return RotateTo::create(1, 270); }, 1, rot, 270},
    {"RotateBy full turn", [] { return RotateBy::create(1, 360); }, 0.25f, rot, 90},
    {"FadeOut half", [] { return FadeOut::create(1); }, 0.5f, opacity, 128},
    {"FadeIn quarter", [] { return FadeIn::create(1); }, 0.25f, opacity, 64, [](Node& n) { n.setOpacity(0); }},
    {"FadeTo end", [] { return FadeTo::create(1, 100); }, 1, opacity, 100},
    {"TintTo half", [] { return TintTo::create(1, 0, 255, 55); }, 0.5f, red, 128},
    {"TintBy end", [] { return TintBy::create(1, -100, 0, 0); }, 1, red, 155},
    {"TintBy clamps", [] { return TintBy::create(1, 300, 0, 0); }, 1, red, 255},
    {"Blink first half of a blink shows", [] { return Blink::create(1, 2); }, 0.1f, visible, 1},
    {"Blink second half hides", [] { return Blink::create(1, 2); }, 0.3f, visible, 0},
    {"Blink ends as it began", [] { return Blink::create(1, 2); }, 1, visible, 1},
    {"eased move", [] { return EaseQuadOut::create(MoveBy::create(1, Vec2(100, 0))); }, 0.5f, posX, 85},
    {"Sequence second member",
     [] { return Sequence::create(MoveBy::create(1, Vec2(100, 0)), RotateBy::create(1, 90)); }, 0.75f, rot, 45},
    {"Sequence finishes the first member",
     [] { return Sequence::create(MoveBy::create(1, Vec2(100, 0)), RotateBy::create(1, 90)); }, 0.75f, posX, 110},
    {"Spawn shorter member ends early",
     [] { return Spawn::create(MoveBy::create(2, Vec2(100, 0)), RotateBy::create(1, 90)); }, 0.75f, rot, 90},
    {"Spawn longer member", [] { return Spawn::create(MoveBy::create(2, Vec2(100, 0)), RotateBy::create(1, 90)); },
     0.75f, posX, 85},
    {"Repeat second round", [] { return Repeat::create(RotateBy::create(1, 90), 2); }, 0.75f, rot, 135},
    {"Place", [] { return Place::create(Vec2(5, 6)); }, 1, posY, 6},
    {"Hide", [] { return Hide::create(); }, 1, visible, 0},
    {"Show", [] { return Show::create(); }, 1, visible, 1, [](Node& n) { n.setVisible(false); }},
    {"ToggleVisibility", [] { return ToggleVisibility::create(); }, 1, visible, 0},
};

class ActionProgress : public ::testing::TestWithParam<ProgressCase> {};

// Drives the action directly, without a manager or a clock. For the JumpBy rows, 0.25 is the
// middle of the first of two hops, so y is 20 + 50 = 70 while x has covered a quarter of 100 and
// reads 35. For the Sequence rows, 0.75 is halfway through the second of two equal members, so the
// rotation is 45 and the move is complete.
TEST_P(ActionProgress, ChangesTheNodeAsExpected) {
    const ProgressCase& c = GetParam();
    auto node = Node::create();
    node->setPosition(10, 20);
    // Has to come before startWithTarget, so that the action starts from the prepared state.
    if (c.setup) c.setup(*node);
    RefPtr<Action> action = c.make();
    ASSERT_TRUE(action);
    action->startWithTarget(node.get());
    action->update(c.t);
    // The tolerance is far below one colour step, so the byte values must be rounded as expected:
    // FadeOut at half is 127.5 and has to read 128, and FadeIn at a quarter is 63.75 and has to
    // read 64.
    EXPECT_NEAR(c.read(*node), c.expected, 1e-3f);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "MoveTo half" becomes
// "MoveTo_half". Names have to be unique after the replacement, so two rows must not differ in
// punctuation alone.
INSTANTIATE_TEST_SUITE_P(Actions, ActionProgress, ::testing::ValuesIn(PROGRESS_CASES), [](const auto& info) {
    std::string n;
    // The cast is needed because isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

struct EaseCase {
    EaseKind kind;
    float t;
    float expected;
    // Used by the RATE rows as the exponent: with 3, RATE_IN at 0.5 is 0.5 cubed = 0.125, and
    // RATE_OUT at 0.125 is its cube root, 0.5.
    float param = 0;
};

// The OUT curves mirror the IN curves: QUAD_OUT at 0.5 is 1 - 0.25 = 0.75. The IN_OUT curves
// squeeze IN into the first half and OUT into the second: CUBIC_IN_OUT at 0.75 is 0.5 + 0.875 / 2
// = 0.9375.
const EaseCase EASE_CASES[] = {
    {EaseKind::LINEAR, 0.3f, 0.3f},
    {EaseKind::QUAD_IN, 0.5f, 0.25f},
    {EaseKind::QUAD_OUT, 0.5f, 0.75f},
    {EaseKind::QUAD_IN_OUT, 0.25f, 0.125f},
    {EaseKind::CUBIC_IN, 0.5f, 0.125f},
    {EaseKind::CUBIC_OUT, 0.5f, 0.875f},
    {EaseKind::CUBIC_IN_OUT, 0.75f, 0.9375f},
    {EaseKind::QUART_IN, 0.5f, 0.0625f},
    {EaseKind::QUART_OUT, 0.5f, 0.9375f},
    {EaseKind::QUART_IN_OUT, 0.25f, 0.03125f},
    {EaseKind::QUINT_IN, 0.5f, 0.03125f},
    {EaseKind::QUINT_OUT, 0.5f, 0.96875f},
    {EaseKind::QUINT_IN_OUT, 0.5f, 0.5f},
    {EaseKind::SINE_IN, 0.5f, 0.29289f},
    {EaseKind::SINE_OUT, 0.5f, 0.70711f},
    {EaseKind::SINE_IN_OUT, 0.25f, 0.14645f},
    {EaseKind::EXPO_IN, 0.5f, 0.03125f},
    {EaseKind::EXPO_OUT, 0.5f, 0.96875f},
    {EaseKind::EXPO_IN_OUT, 0.25f, 0.015625f},
    {EaseKind::CIRC_IN, 0.6f, 0.2f},
    {EaseKind::CIRC_OUT, 0.4f, 0.8f},
    {EaseKind::CIRC_IN_OUT, 0.5f, 0.5f},
    {EaseKind::BACK_IN, 0.5f, -0.0876975f},  // dips below the start
    {EaseKind::BACK_OUT, 0.5f, 1.0876975f},  // overshoots the end
    {EaseKind::BACK_IN_OUT, 0.5f, 0.5f},
    {EaseKind::ELASTIC_IN, 1, 1},
    {EaseKind::ELASTIC_IN_OUT, 0.5f, 0.5f},
    {EaseKind::BOUNCE_IN, 0.5f, 0.234375f},
    {EaseKind::BOUNCE_OUT, 0.5f, 0.765625f},
    {EaseKind::BOUNCE_IN_OUT, 0.25f, 0.1171875f},
    {EaseKind::RATE_IN, 0.5f, 0.125f, 3},
    {EaseKind::RATE_OUT, 0.125f, 0.5f, 3},
    {EaseKind::RATE_IN_OUT, 0.25f, 0.0625f, 3},
};

TEST(Eases, ValuesAtChosenProgress) {
    for (const EaseCase& c : EASE_CASES) {
        EXPECT_NEAR(easeProgress(c.kind, c.t, c.param), c.expected, 1e-4f) << static_cast<int>(c.kind) << " at " << c.t;
    }
}

TEST(Eases, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it relies on the kinds being contiguous from 0 with RATE_IN_OUT
    // as the last. A kind added after that one would not be reached.
    for (int k = 0; k <= static_cast<int>(EaseKind::RATE_IN_OUT); ++k) {
        auto kind = static_cast<EaseKind>(k);
        EXPECT_NEAR(easeProgress(kind, 0, 2), 0, 1e-3f) << k;
        EXPECT_NEAR(easeProgress(kind, 1, 2), 1, 1e-3f) << k;
    }
}

TEST(Eases, ElasticOvershootsAndSettles) {
    // With the default period the curve passes its end early and swings about it.
    float peak = 0;
    // Samples progress 0.01 to 0.99 and leaves out both ends, so the peak comes from inside the
    // curve.
    for (int i = 1; i < 100; ++i) peak = std::max(peak, easeProgress(EaseKind::ELASTIC_OUT, i / 100.0f, 0.3f));
    EXPECT_GT(peak, 1.2f);
    EXPECT_NEAR(easeProgress(EaseKind::ELASTIC_OUT, 0.99f, 0.3f), 1, 0.01f);
    // The IN curve is the mirror of OUT, so the overshoot above 1 near the start of OUT appears
    // here as a dip below 0 near the end.
    EXPECT_LT(easeProgress(EaseKind::ELASTIC_IN, 0.9f, 0.3f), 0);
}

TEST(Eases, ReverseSwapsInAndOut) {
    auto eased = EaseCubicIn::create(MoveBy::create(1, Vec2(100, 0)));
    auto reversed = dynamicRefCast<ActionEase>(eased->reverse());
    // The cast gives an empty reference if the reversed action is not an ease, so this must hold
    // before getKind is called.
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->getKind(), EaseKind::CUBIC_OUT);
    // An IN_OUT curve is its own mirror, so reversing keeps the kind.
    EXPECT_EQ(dynamicRefCast<ActionEase>(EaseSineInOut::create(MoveBy::create(1, Vec2()))->reverse())->getKind(),
              EaseKind::SINE_IN_OUT);
}

TEST(Composites, DurationsAndRefusals) {
    // Members of a Spawn run side by side, so its duration is the longest one: 2 out of 2, 0.5 and
    // an instant call.
    auto spawn = Spawn::create(MoveBy::create(2, Vec2()), FadeOut::create(0.5f), CallFunc::create([] {}));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 2);
    // Members of a Sequence run one after another, so the durations add up: 2 + 0 + 0.5 = 2.5, and
    // three repeats make 7.5.
    auto seq = Sequence::create(MoveBy::create(2, Vec2()), CallFunc::create([] {}), DelayTime::create(0.5f));
    EXPECT_FLOAT_EQ(seq->getDuration(), 2.5f);
    EXPECT_FLOAT_EQ(Repeat::create(seq, 3)->getDuration(), 7.5f);
    // Members without an end, or missing ones, make no composite.
    EXPECT_FALSE(Sequence::create(MoveBy::create(1, Vec2()), RepeatForever::create(DelayTime::create(1))));
    EXPECT_FALSE(Spawn::create(RefPtr<Action>(), MoveBy::create(1, Vec2())));
    EXPECT_FALSE(Repeat::create(RefPtr<Action>(), 2));
    // An instant action has no progress to bend, so easing one gives an empty reference.
    EXPECT_FALSE(ActionEase::create(EaseKind::QUAD_IN, CallFunc::create([] {})));
    // A negative duration is raised to 0 and does not cause a refusal.
    EXPECT_FLOAT_EQ(MoveBy::create(-1, Vec2())->getDuration(), 0);
}

}  // namespace
