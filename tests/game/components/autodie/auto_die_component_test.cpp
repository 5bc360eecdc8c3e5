/*
 * Checks a countdown component that reads its time and fade flag from a record and reports through
 * advance() when the time is up. An inactive component keeps its remaining time.
 */
#include "game/components/autodie/auto_die_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

using AutoDieComponentTest = ComponentRecordTest;

TEST_F(AutoDieComponentTest, TimeAndFadeFromTheRecordAndTheCountStopsWhileInactive) {
    RefPtr<AutoDieComponent> none = inflate<AutoDieComponent>(R"({})");
    EXPECT_EQ(none->getTime(), 0);
    EXPECT_FALSE(none->isFadeOut());
    EXPECT_TRUE(none->advance(0)) << "no time: gone at the first count";

    // The instance's bare "time" has no effect; the record's 0.5 stands.
    RefPtr<AutoDieComponent> puff = inflate<AutoDieComponent>(R"({"time": 0.5, "fadeOut": true})", R"({"time": 9})");
    EXPECT_FLOAT_EQ(puff->getTime(), 0.5f);
    EXPECT_TRUE(puff->isFadeOut());
    int frames = 0;
    // The limit of 100 ends the loop even if the count never finishes.
    while (!puff->advance(1.0f / 60) && frames < 100) {
        ++frames;
        if (frames == 10) puff->setActive(false);
        if (frames == 40) puff->setActive(true);
    }
    // 10 frames counted, 30 not, then the rest of the half second.
    EXPECT_NEAR(frames, 30 + 30, 1);

    // 1e39 is beyond the range of a float, so the time falls back to 0 and the field is logged.
    EXPECT_EQ(inflate<AutoDieComponent>(R"({"time": 1e39})")->getTime(), 0);
    EXPECT_TRUE(log.contains("\"time\""));
}

}  // namespace
