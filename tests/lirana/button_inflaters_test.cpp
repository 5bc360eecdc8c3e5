/*
 * Builds buttons from keyed records and checks which keys name the pictures, which flags set the
 * kind of button and which records yield nothing. Before each test two frames, a.png and b.png, go
 * into the shared sprite frame cache, so a record can name a picture that exists or one that does
 * not. No touch is sent: the pointer an inflate call returns, and the state of the button behind
 * it, are the whole outcome.
 */
#include "lirana/button_inflaters.hpp"

#include <gtest/gtest.h>

#include "engine/assets/sprite_frame_cache.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"

namespace {

using engine::RefPtr;
using Lirana::ButtonInflaters;

class ButtonInflatersTest : public testing::Test {
protected:
    void SetUp() override {
        // One white texture serves both names, since the tests ask only whether a frame is found
        // and never look at its pixels.
        auto texture = testing_support::solidTexture(8, 8, engine::Color4B::WHITE);
        for (const char* name : {"a.png", "b.png"})
            engine::SpriteFrameCache::getInstance().addSpriteFrame(
                engine::SpriteFrame::create(texture, engine::Rect(0, 0, 8, 8)), name);
    }
    // The cache outlives the fixture. Freeing it keeps these names from being found by tests that
    // expect a picture to be missing.
    void TearDown() override { engine::SpriteFrameCache::freeInstance(); }
    static DataMap record(std::initializer_list<std::pair<const std::string, DataValue>> fields) {
        return DataMap(fields);
    }

    testing_support::ManualDirector director;
};

TEST_F(ButtonInflatersTest, PictureKeysPickTheFactoryAndTheFlagsTheKind) {
    RefPtr<Lirana::Button> plain = ButtonInflaters::inflateButton(record({{"frameName", DataValue("a.png")}}));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isMultitouch());
    EXPECT_FALSE(plain->isPopout());
    EXPECT_FALSE(plain->getSingleTouchDelegate()) << "the inflater sets the delegates";

    RefPtr<Lirana::Button> flagged = ButtonInflaters::inflateButton(
        record({{"frameName", DataValue("a.png")}, {"popout", DataValue(true)}, {"multitouch", DataValue(true)}}));
    ASSERT_TRUE(flagged);
    EXPECT_TRUE(flagged->isMultitouch());
    EXPECT_TRUE(flagged->isPopout());

    RefPtr<Lirana::TiledButton> tiled = ButtonInflaters::inflateTiledButton(
        record({{"frameName1", DataValue("a.png")}, {"frameName2", DataValue("b.png")}}));
    ASSERT_TRUE(tiled);
    EXPECT_NE(tiled->getPressedFrame(), nullptr);
    // The pressed picture may be left out, which gives a button with a null pressed frame. A
    // second name that is given but cannot be found is a failure instead, as a row of the next
    // test shows.
    RefPtr<Lirana::TiledButton> flat =
        ButtonInflaters::inflateTiledButton(record({{"frameName1", DataValue("a.png")}}));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->getPressedFrame(), nullptr);

    RefPtr<Lirana::ToggleButton> toggle = ButtonInflaters::inflateToggleButton(record(
        {{"frameNameOn", DataValue("a.png")}, {"frameNameOff", DataValue("b.png")}, {"multitouch", DataValue(true)}}));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isMultitouch());
}

TEST_F(ButtonInflatersTest, RecordsWithoutTheirPicturesMakeNothing) {
    // In the second row the valid a.png does not rescue the record: once fileName is present and
    // fails, frameName is not tried in its place.
    const struct {
        const char* name;
        DataMap record;
        int kind;  // 0 button, 1 tiled, 2 toggle
    } cases[] = {
        {"button without a picture key", record({{"popout", DataValue(true)}}), 0},
        {"the file name comes first, and is missing",
         record({{"fileName", DataValue("none.png")}, {"frameName", DataValue("a.png")}}), 0},
        {"tiled without its first picture", record({{"frameName2", DataValue("b.png")}}), 1},
        {"tiled with a missing second picture",
         record({{"frameName1", DataValue("a.png")}, {"frameName2", DataValue("none.png")}}), 1},
        {"toggle lacking its off picture", record({{"frameNameOn", DataValue("a.png")}}), 2},
        {"toggle without keys", record({}), 2},
    };
    for (const auto& c : cases) {
        // The factories return different pointer types, so each result becomes a bool before the
        // branches of the conditional can be joined.
        const bool made = c.kind == 0   ? bool(ButtonInflaters::inflateButton(c.record))
                          : c.kind == 1 ? bool(ButtonInflaters::inflateTiledButton(c.record))
                                        : bool(ButtonInflaters::inflateToggleButton(c.record));
        EXPECT_FALSE(made) << c.name;
    }
}

}  // namespace
