/*
 * Checks how a render description is turned into a scene node: a sprite, a tiled strip, a
 * container of nested nodes or a particle emitter. The cases pass JSON, sometimes with an instance
 * record whose `render_` keys override it, to `RenderHelper::createNode` and inspect the node that
 * comes back. The instance plays two parts, as a source of overrides for the top node and as the
 * size that anchors and strip lengths are measured by. Bad input is expected to give a poorer node
 * and not a null one.
 */
#include "game/components/render/render_helper.hpp"

#include <gtest/gtest.h>

#include "engine/fx/particle_system.hpp"
#include "engine/scene/sprite.hpp"
#include "game/level/tiled_image.hpp"
#include "tests/game/components/render/render_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::RefPtr;
using engine::Vec2;
using render_test::record;

class RenderHelperTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        picture("a.png", 8, 4);
        picture("b.png", 16, 16);
    }
    // Passing false for `top` builds the node as if it were nested in a container, where the
    // instance's overrides do not apply.
    static RefPtr<engine::Node> node(const std::string& json, const DataMap* instance = nullptr, bool top = true) {
        return RenderHelper::createNode(record(json), instance, top);
    }
    // Null when the node is not a Sprite, which the cases use to tell an image from the other
    // kinds.
    static engine::Sprite* sprite(const RefPtr<engine::Node>& n) { return dynamic_cast<engine::Sprite*>(n.get()); }
};

TEST_F(RenderHelperTest, ImageKeysPlaceAndShapeTheSprite) {
    // Declared ahead of the table because its rows keep a pointer to it.
    const DataMap wide = record(R"({"width": 96, "height": 48})");
    struct Case {
        const char* name;
        const char* json;
        const DataMap* instance;
        Vec2 position;
        Vec2 anchor;
    };
    // The `anchor` key shifts the position by a fraction of the instance's size: 0.5 of 96 and 1
    // of 48 on top of 10, 20 give 58, 68. Without an instance both sides count as 48, which gives
    // 24, 48. An `offset` is counted in units of 48 as well: 10 + 48 is 58 and 20 - 24 is -4. Of
    // these keys, `ap` alone changes the node's own anchor point.
    const Case cases[] = {
        {"org", R"({"image": "a.png", "org": [10, 20]})", nullptr, {10, 20}, {0.5f, 0.5f}},
        {"anchor by instance size",
         R"({"image": "a.png", "org": [10, 20], "anchor": [0.5, 1]})",
         &wide,
         {58, 68},
         {0.5f, 0.5f}},
        {"anchor by 48 without instance", R"({"image": "a.png", "anchor": [0.5, 1]})", nullptr, {24, 48}, {0.5f, 0.5f}},
        {"offset in tiles",
         R"({"image": "a.png", "org": [10, 20], "offset": [1, -0.5]})",
         nullptr,
         {58, -4},
         {0.5f, 0.5f}},
        {"ap", R"({"image": "a.png", "ap": [0, 1]})", nullptr, {0, 0}, {0, 1}},
        {"lists of other lengths are ignored",
         R"({"image": "a.png", "org": [1, 2, 3], "anchor": [1], "offset": [], "ap": [1, 1, 1]})",
         &wide,
         {0, 0},
         {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        RefPtr<engine::Node> n = node(c.json, c.instance);
        // Stops at the first row that is no sprite, since the lines below read through the node.
        ASSERT_NE(sprite(n), nullptr) << c.name;
        EXPECT_EQ(n->getPosition(), c.position) << c.name;
        EXPECT_EQ(n->getAnchorPoint(), c.anchor) << c.name;
    }

    RefPtr<engine::Node> full = node(R"({"image": "a.png", "zorder": 2, "tag": 3, "rotation": 30, "scale": 2,
                                         "flippedX": true, "flippedY": true})");
    EXPECT_EQ(full->getLocalZOrder(), 2);
    EXPECT_EQ(full->getTag(), 3);
    EXPECT_FLOAT_EQ(full->getRotation(), 30);
    EXPECT_FLOAT_EQ(full->getScale(), 2);
    EXPECT_TRUE(sprite(full)->isFlippedX());
    EXPECT_TRUE(sprite(full)->isFlippedY());
    EXPECT_EQ(full->getContentSize(), engine::Size(8, 4));

    RefPtr<engine::Node> plain = node(R"({"image": "a.png"})");
    EXPECT_EQ(plain->getLocalZOrder(), 0);
    EXPECT_EQ(plain->getTag(), 0);
    EXPECT_FLOAT_EQ(plain->getScale(), 1);
}

TEST_F(RenderHelperTest, InstanceOverridesWinOnlyAtTheTopAndOnlyForOverridableKeys) {
    const DataMap instance = record(R"({"render_zorder": 5, "render_image": "b.png", "render_tag": 9,
        "render_scale": 0.5, "render_rotation": 45, "render_flippedX": true, "render_org": [100, 100],
        "render_ap": [0, 0], "render_anchor": [1, 1]})");
    const char* json = R"({"image": "a.png", "zorder": 2, "tag": 1, "scale": 1, "org": [4, 4]})";

    RefPtr<engine::Node> top = node(json, &instance);
    EXPECT_EQ(top->getLocalZOrder(), 5) << "an instance render_zorder of 5 wins over a prototype zorder of 2";
    EXPECT_EQ(top->getContentSize(), engine::Size(16, 16)) << "render_image";
    EXPECT_EQ(top->getTag(), 9);
    EXPECT_FLOAT_EQ(top->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(top->getRotation(), 45);
    // The prototype has no `flippedX`, so an override can add a key as well as replace one.
    EXPECT_TRUE(sprite(top)->isFlippedX());
    EXPECT_EQ(top->getPosition(), Vec2(4, 4)) << "position keys are not overridable";
    EXPECT_EQ(top->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // The instance is still passed, so the prototype's values show up here because of the false
    // flag and not for want of an override.
    RefPtr<engine::Node> nested = node(json, &instance, false);
    EXPECT_EQ(nested->getLocalZOrder(), 2);
    EXPECT_EQ(nested->getContentSize(), engine::Size(8, 4));
}

TEST_F(RenderHelperTest, ContainerHoldsNestedNodesAndTheirUnionWithTheOrigin) {
    const DataMap instance = record(R"({"width": 96, "render_zorder": 4})");
    RefPtr<engine::Node> container = node(R"({"rotation": 15, "zorder": 1, "image": "a.png", "node": [
        {"image": "a.png", "org": [100, 50], "zorder": -1, "tag": 7},
        {"image": "b.png", "org": [-20, 0], "anchor": [1, 0]},
        "not a node",
        {"image": "b.png", "org": [0, 0], "zorder": 3, "node": [{"image": "a.png", "org": [5, 5]}]}]})",
                                          &instance);
    EXPECT_EQ(sprite(container), nullptr) << "\"node\" wins over \"image\"";
    // The text entry in the list is skipped, leaving three of the four.
    ASSERT_EQ(container->getChildrenCount(), 3u);
    EXPECT_FLOAT_EQ(container->getRotation(), 15);
    // The container is the top node, so the override of 4 beats its own 1; the children keep the
    // orders from their descriptions.
    EXPECT_EQ(container->getLocalZOrder(), 4);
    engine::Node* tagged = container->getChildByTag(7);
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged->getLocalZOrder(), -1);
    EXPECT_EQ(tagged->getPosition(), Vec2(100, 50));
    // The nested anchor reads the instance width (96) but no override reaches below the top.
    engine::Node* anchored = container->getChildren()[1].get();
    // The position is `org` plus the anchor's share of the width: -20 + 1 × 96 = 76. The anchor's
    // second value is 0, so y stays 0.
    EXPECT_EQ(anchored->getPosition(), Vec2(76, 0));
    EXPECT_EQ(container->getChildren()[2]->getChildrenCount(), 1u);
    // Children's boxes: a at 96..104 x 48..52, b at 68..84 x -8..8, the inner container 0..9 x 0..7;
    // with the origin, x 0..104 and y -8..52.
    EXPECT_EQ(container->getContentSize(), engine::Size(104, 60));
}

// The last two rows guard the arithmetic. Twice 2,000,000,000 is 4,000,000,000, past the
// 2,147,483,647 a 32-bit int can hold, and a width of 3e9 is past it before any division. Both
// must end at `MAX_TILES` and not wrap round to a small or negative count.
TEST_F(RenderHelperTest, TileCounts) {
    struct Case {
        const char* json;
        const char* instance;
        int tiles;
    };
    // A length of -1 fits the strip to the instance: 240 / 48 = 5 tiles, plus a `length_add` of 1
    // makes 6, and 250.9 / 48 is rounded down to 5. A vertical strip uses the height, 96 / 48 = 2.
    // Other lengths are divided by `unitLength`, again rounding down, so 5 / 2 gives 2. The result
    // does not drop below 1, as 1 / 3 shows, and a unit of zero or less leaves the length
    // undivided.
    const Case cases[] = {
        {R"({"length": -1, "length_add": 1})", R"({"width": 240})", 6},
        {R"({"length": -1})", R"({"width": 250.9})", 5},
        {R"({"length": -1})", nullptr, 1},
        {R"({"length": -1, "vertical": true})", R"({"width": 240, "height": 96})", 2},
        {R"({"length": 5, "unitLength": 2})", nullptr, 2},
        {R"({"length": 1, "unitLength": 3})", nullptr, 1},
        {R"({"length": 1, "unitLength": 0})", nullptr, 1},
        {R"({"length": 3, "unitLength": 0})", nullptr, 3},
        {R"({"length": 3, "unitLength": -2})", nullptr, 3},
        {R"({"length": 0})", nullptr, 1},
        {R"({"length": 4})", R"({"render_length": 7})", 7},
        {R"({"length": 2000000000, "length_add": 2000000000})", nullptr, TiledImage::MAX_TILES},
        {R"({"length": -1, "length_add": 2000000000})", R"({"width": 3e9})", TiledImage::MAX_TILES},
    };
    for (const Case& c : cases) {
        DataMap description = record(c.json);
        // Shared by all rows, so the table lists just the keys that affect the count.
        description["image"] = "a.png";
        description["tiled"] = true;
        const DataMap instance = c.instance ? record(c.instance) : DataMap();
        // A row without an instance passes a null pointer and not an empty map, so the fallback
        // for a missing instance is what gets tested.
        RefPtr<engine::Node> n = RenderHelper::createNode(description, c.instance ? &instance : nullptr, true);
        auto* strip = dynamic_cast<TiledImage*>(n.get());
        ASSERT_NE(strip, nullptr) << c.json;
        EXPECT_EQ(strip->getTileCount(), c.tiles) << c.json << " " << (c.instance ? c.instance : "");
    }
}

TEST_F(RenderHelperTest, TiledFlipsAndActionsGoToTheTilesOrTheStrip) {
    RefPtr<engine::Node> onTiles = node(R"({"image": "a.png", "tiled": true, "length": 3, "flippedX": true,
        "rotation": 90, "tilingAction": true, "action": {"type": "RotateBy", "duration": 1, "angle": 10}})");
    ASSERT_EQ(onTiles->getChildrenCount(), 3u);
    EXPECT_FLOAT_EQ(onTiles->getRotation(), 0) << "the tiles turn, not the strip";
    EXPECT_EQ(onTiles->getNumberOfRunningActions(), 0u);
    for (const auto& tile : onTiles->getChildren()) {
        EXPECT_TRUE(static_cast<engine::Sprite*>(tile.get())->isFlippedX());
        EXPECT_FALSE(static_cast<engine::Sprite*>(tile.get())->isFlippedY());
        EXPECT_FLOAT_EQ(tile->getRotation(), 90);
        // With `tilingAction` set the action is started once on every tile, and the strip itself
        // runs none.
        EXPECT_EQ(tile->getNumberOfRunningActions(), 1u);
    }
    // The same action without `tilingAction` moves the strip as a whole, so its tiles stay idle.
    RefPtr<engine::Node> onStrip = node(R"({"image": "a.png", "tiled": true, "length": 2,
        "action": {"type": "RotateBy", "duration": 1, "angle": 10}})");
    EXPECT_EQ(onStrip->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(onStrip->getChildren()[0]->getNumberOfRunningActions(), 0u);
}

TEST_F(RenderHelperTest, ParticlesFromTheIndexAndAnEmptyNodeForUnknownOnes) {
    // Answers any path with the same record, so no particle file has to exist; the index below
    // just has to map the name to a path. The fixture's TearDown removes the reader again.
    DataIndexManager::setParticleReader(
        [](const std::string&) { return record(R"({"maxParticles": 10, "duration": -1, "emissionRate": 5})"); });
    asset("index.edt", R"({"particles": {"spark": "Particles/spark.plist"}})");

    RefPtr<engine::Node> grouped = node(R"({"particle": "spark", "positionType": 2, "rotation": 20, "org": [5, 6]})");
    auto* emitter = dynamic_cast<engine::ParticleSystem*>(grouped.get());
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getPositionType(), engine::ParticleSystem::PositionType::GROUPED);
    EXPECT_FLOAT_EQ(emitter->getRotation(), 20);
    EXPECT_EQ(emitter->getPosition(), Vec2(5, 6));
    // 9 matches no position type, so the emitter must fall back to FREE and not carry the raw
    // number.
    RefPtr<engine::Node> oddNode = node(R"({"particle": "spark", "positionType": 9})");
    auto* odd = dynamic_cast<engine::ParticleSystem*>(oddNode.get());
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getPositionType(), engine::ParticleSystem::PositionType::FREE);

    // Capturing starts after the valid emitters, so the message looked for below belongs to the
    // unknown name.
    testing_support::LogCapture log;
    // The `image` key is there to show that an unknown particle does not fall through to it. The
    // position is still applied to the empty node.
    RefPtr<engine::Node> unknown = node(R"({"particle": "smoke", "image": "a.png", "org": [1, 2]})");
    EXPECT_EQ(dynamic_cast<engine::ParticleSystem*>(unknown.get()), nullptr);
    EXPECT_EQ(sprite(unknown), nullptr) << "an empty node, not the image";
    EXPECT_EQ(unknown->getPosition(), Vec2(1, 2));
    EXPECT_TRUE(log.contains("smoke"));
}

TEST_F(RenderHelperTest, BadDescriptionsGiveEmptyNodes) {
    testing_support::LogCapture log;
    RefPtr<engine::Node> missing = node(R"({"image": "nowhere.png"})");
    // A picture that cannot be found still gives a sprite, of size 0 by 0, so code that expects a
    // sprite keeps working.
    ASSERT_NE(sprite(missing), nullptr);
    EXPECT_EQ(missing->getContentSize(), engine::Size(0, 0));
    EXPECT_TRUE(log.contains("nowhere.png"));

    // With no picture to repeat, the strip holds no tiles at all, whatever length was asked for.
    RefPtr<engine::Node> strip = node(R"({"image": "nowhere.png", "tiled": true, "length": 5})");
    EXPECT_EQ(strip->getChildrenCount(), 0u);

    // Known keys hold values of the wrong type here, such as text for a scale or a list for a
    // rotation, or are missing altogether. The check is for a node of some kind; what it looks
    // like is left open.
    for (const char* json : {R"({})", R"({"node": "x", "action": 5, "scale": "big", "org": ["a", {}]})",
                             R"({"node": [], "rotation": [1]})", R"({"action": {"type": "Sequence"}})",
                             R"({"image": 12, "tiled": "yes", "length": "many"})"}) {
        EXPECT_NE(node(json), nullptr) << json;
    }
}

}  // namespace
