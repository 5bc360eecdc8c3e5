/*
 * Checks how a mover gets its shape and keeps its motion usable. The shape comes from the record,
 * and a negative side asks for the map object's size instead; speeds, pauses and bounds are set
 * afterwards through setters that clean up what they are given. A pooled mover must start again
 * with the resting values.
 */
#include "game/components/mover/mover_component.hpp"

#include <limits>

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

using MoverComponentTest = ComponentRecordTest;

TEST_F(MoverComponentTest, TheShapeComesFromTheRecordANegativeSideFromTheMapObject) {
    struct Case {
        const char* label;
        const char* record;
        const char* instance;
        bool horizontal;
        float width, height;
    };
    // The object's size is in pixels, 48 to a tile: 144 x 24 gives 3 x 0.5. A width of 480 would
    // be 10, but the record's 2 stands because it is not negative.
    const Case cases[] = {
        {"defaults", R"({})", "", true, 1, 1},
        {"record", R"({"vertical": true, "width": 3, "height": 0.5})", "", false, 3, 0.5f},
        {"negative sides read the object", R"({"width": -1, "height": -1})", R"({"width": 144, "height": 24})", true, 3,
         0.5f},
        {"without an object a negative side is one tile", R"({"width": -1})", "", true, 1, 1},
        {"the object's size does not override a given side", R"({"width": 2})", R"({"width": 480, "mover_width": 5})",
         true, 2, 1},
    };
    for (const Case& c : cases) {
        RefPtr<MoverComponent> m = inflate<MoverComponent>(c.record, c.instance);
        ASSERT_TRUE(m) << c.label;
        EXPECT_EQ(m->isHorizontal(), c.horizontal) << c.label;
        EXPECT_FLOAT_EQ(m->getSize().width, c.width) << c.label;
        EXPECT_FLOAT_EQ(m->getSize().height, c.height) << c.label;
        // The motion is the moving-platform loader's.
        EXPECT_EQ(m->getForwardSpeed(), 0) << c.label;
        EXPECT_EQ(m->getMaxBound(), 0) << c.label;
        EXPECT_EQ(m->getTimer(), -1) << c.label;
        EXPECT_EQ(m->getPhase(), MoverComponent::Phase::Moving) << c.label;
    }
    // Checked before the next line, whose width of 1e9 does write a message.
    EXPECT_FALSE(log.contains("prototype mover"));
    EXPECT_FLOAT_EQ(inflate<MoverComponent>(R"({"width": 1e9})")->getSize().width, 1);
    EXPECT_TRUE(log.contains("\"width\""));
}

TEST_F(MoverComponentTest, MotionFromTheMapIsKeptUsableAndAReusedMoverStartsAgain) {
    RefPtr<MoverComponent> m = inflate<MoverComponent>(R"({"width": 3})");
    // NaN compares false with any limit, so a clamp made of comparisons alone could let it
    // through; the setters must turn it into 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m->setForwardSpeed(5000);
    m->setBackwardSpeed(nan);
    m->setPauseAtMax(nan);
    // Given the wrong way round on purpose: the bounds are sorted to 2 and 12.
    m->setBounds(12, 2);
    EXPECT_EQ(m->getForwardSpeed(), MoverComponent::MAX_SPEED);
    EXPECT_EQ(m->getBackwardSpeed(), 0);
    EXPECT_EQ(m->getPauseAtMax(), 0);
    EXPECT_EQ(m->getMinBound(), 2);
    EXPECT_EQ(m->getMaxBound(), 12);

    m->setTimer(4);
    m->setPhase(MoverComponent::Phase::Leaving);
    MoverComponent* first = m.get();
    recycle(m);
    m = nullptr;
    RefPtr<MoverComponent> next = inflate<MoverComponent>(R"({})");
    ASSERT_EQ(next.get(), first);
    EXPECT_EQ(next->getTimer(), -1);
    EXPECT_EQ(next->getPhase(), MoverComponent::Phase::Moving);
    EXPECT_EQ(next->getForwardSpeed(), 0);
    EXPECT_EQ(next->getMaxBound(), 0);
}

}  // namespace
