/*
 * Checks the render component from the outside: building its node from a record, flipping it,
 * swapping the node through the `changeImage` command, and being created together with an
 * animation by the entity factory. Most cases inflate a component on its own; the last goes
 * through the component registry, so it needs the kinds registered and a current level set. The
 * component's node can be replaced during its life, so the cases ask `getNode` again after a
 * change and hold their own reference to a node they still want to inspect.
 */
#include "game/components/render/render_component.hpp"

#include <gtest/gtest.h>

#include <map>

#include "engine/scene/sprite.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/command_dispatch.hpp"
#include "game/components/register_components.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/factory/level_context.hpp"
#include "game/level/tiled_image.hpp"
#include "quenda/entity.hpp"
#include "tests/game/components/render/render_fixture.hpp"

namespace {

using engine::RefPtr;
using engine::Vec2;
using render_test::record;

class RenderComponentTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        picture("a.png", 8, 4);
        picture("b.png", 16, 16);
        // Repeated for each test because the base TearDown resets the registrations.
        registerComponentKinds();
    }
    // Builds the component without an entity or a level. The result is null if the built component
    // is of another type.
    static RefPtr<RenderComponent> inflate(const std::string& json, const DataMap* instance = nullptr) {
        return engine::dynamicRefCast<RenderComponent>(RenderComponent::inflate(record(json), instance));
    }
};

TEST_F(RenderComponentTest, FlipsActOnlyOnAnImageSprite) {
    RefPtr<RenderComponent> image = inflate(R"({"image": "a.png"})");
    ASSERT_TRUE(image->isImage());
    // Without an argument a flip toggles, so the second call undoes the first; with one, as in
    // `flipY(true)`, it sets the state.
    image->flipX();
    EXPECT_TRUE(image->isFlippedX());
    EXPECT_TRUE(static_cast<engine::Sprite*>(image->getNode())->isFlippedX());
    image->flipX();
    EXPECT_FALSE(image->isFlippedX());
    image->flipY(true);
    EXPECT_TRUE(image->isFlippedY());

    // An "image" record that builds a strip, a container or an emitter is no image: flipping it would
    // treat another kind of node as a sprite.
    for (const char* json : {R"({"image": "a.png", "tiled": true, "length": 2})",
                             R"({"image": "a.png", "node": [{"image": "b.png"}]})", R"({"org": [1, 1]})"}) {
        RefPtr<RenderComponent> other = inflate(json);
        EXPECT_FALSE(other->isImage()) << json;
        // Neither the setting nor the toggling form may change the reported state, or it would
        // claim a flip that the node does not have.
        other->flipX(true);
        other->flipY();
        EXPECT_FALSE(other->isFlippedX()) << json;
        EXPECT_FALSE(other->isFlippedY()) << json;
    }
    // An empty prototype still becomes an image when the instance names one.
    const DataMap overridden = record(R"({"render_image": "b.png"})");
    EXPECT_TRUE(inflate(R"({})", &overridden)->isImage());
    EXPECT_EQ(RenderComponent::create(nullptr), nullptr);
}

TEST_F(RenderComponentTest, ChangeImageTakesTheOldNodesPlace) {
    RefPtr<engine::Node> layer = engine::Node::create();
    RefPtr<RenderComponent> render = inflate(R"({"image": "a.png", "zorder": 3, "tag": 11, "org": [40, 50]})");
    engine::Node* old = render->getNode();
    // Keeps the old node alive past the swap, since its parent is read after the layer has let go
    // of it.
    RefPtr<engine::Node> keepOld(old);
    // Passes the node's own z-order along, so that the record's 3 is what the replacement has to
    // take over.
    layer->addChild(keepOld, old->getLocalZOrder());
    RefPtr<engine::Node> attachment = engine::Node::create();
    old->addChild(attachment, 2);
    old->setVisible(false);

    // The description gives an image and a rotation. Position, z-order, tag and visibility must
    // therefore come from the old node.
    ASSERT_TRUE(render->runCommand("changeImage", record(R"({"image": "b.png", "rotation": 10})")));
    engine::Node* now = render->getNode();
    ASSERT_NE(now, old);
    EXPECT_EQ(now->getContentSize(), engine::Size(16, 16));
    EXPECT_EQ(now->getParent(), layer.get());
    EXPECT_EQ(old->getParent(), nullptr);
    // One child shows that the new node replaced the old one and did not just join it.
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    EXPECT_EQ(now->getPosition(), Vec2(40, 50));
    EXPECT_EQ(now->getLocalZOrder(), 3) << "kept: the description sets none";
    EXPECT_EQ(now->getTag(), 11);
    EXPECT_FALSE(now->isVisible()) << "a culled node stays culled";
    EXPECT_FLOAT_EQ(now->getRotation(), 10);
    EXPECT_EQ(attachment->getParent(), now) << "children added to the old node move across";
    EXPECT_TRUE(render->isImage());

    // A strip's own tiles stay behind; its z-order and tag are the description's when it sets them.
    ASSERT_TRUE(render->runCommand("changeImage", record(R"({"image": "a.png", "tiled": true, "length": 3,
                                                             "zorder": -2, "tag": 4})")));
    // Referenced here because the next change replaces the strip, and its remaining children are
    // counted after that.
    RefPtr<engine::Node> strip(render->getNode());
    EXPECT_FALSE(render->isImage());
    EXPECT_EQ(strip->getLocalZOrder(), -2);
    EXPECT_EQ(strip->getTag(), 4);
    EXPECT_EQ(strip->getChildrenCount(), 4u) << "three tiles and the attachment";
    ASSERT_TRUE(render->runCommand("changeImage", record(R"({"image": "b.png"})")));
    // A plain image brings no children of its own, so the one found is the attachment. The strip
    // goes from four children back to its three tiles.
    EXPECT_EQ(render->getNode()->getChildrenCount(), 1u);
    EXPECT_EQ(attachment->getParent(), render->getNode());
    EXPECT_EQ(strip->getChildrenCount(), 3u);
}

TEST_F(RenderComponentTest, ChangeImageWithoutAParent) {
    // Starts as a container that was never added to a layer. With no parent to rejoin, the swap
    // must still carry the position over.
    RefPtr<RenderComponent> render = inflate(R"({"node": [{"image": "a.png"}], "org": [5, 6]})");
    ASSERT_TRUE(render->runCommand("changeImage", record(R"({"image": "b.png", "flippedY": true})")));
    EXPECT_EQ(render->getNode()->getParent(), nullptr);
    EXPECT_EQ(render->getNode()->getPosition(), Vec2(5, 6));
    EXPECT_TRUE(render->isFlippedY());
    // An empty description is accepted too: the result is no image, but `getNode` still has a node
    // to return.
    ASSERT_TRUE(render->runCommand("changeImage", DataMap()));
    EXPECT_FALSE(render->isImage());
    EXPECT_NE(render->getNode(), nullptr);
}

// The level a prototype is built in: the current entity world and no names.
class OneLevel : public LevelContext {
public:
    Quenda::World* getEntityWorld() override { return Quenda::World::getInstance(); }
    Quenda::Entity* getEntityByName(const std::string&) override { return nullptr; }
    void registerEntityName(const std::string&, Quenda::Entity*) override {}
};

TEST_F(RenderComponentTest, PrototypesBuildRenderAndAnimationThroughTheRegistry) {
    picture("c0.png", 4, 4);
    picture("c1.png", 4, 4);
    asset("animations.edt", R"({"coin-spin": {"prefix": "c", "count": 2, "delay": 0.1}})");
    OneLevel level;
    LevelContext::setCurrent(&level);
    const DataMap prototype = record(R"({
        "render": {"image": "a.png", "zorder": 2},
        "animation": {"map": {"spin": "coin-spin", "still": {"frames": ["c1.png"]}}},
        "init": {"animation": {"default": "spin"}}})");
    // Competes with the prototype twice: z-order 5 against 2, and the default "still" against the
    // "spin" of the `init` block.
    const DataMap instance = record(R"({"render_zorder": 5, "animation_default": "still"})");
    RefPtr<Quenda::Entity> coin = EntityFactory::createFromPrototype(prototype, &instance);
    // Cleared before the first assertion, because `level` is a local: a failing ASSERT leaves the
    // test at once and would otherwise leave the current level pointing at a destroyed object.
    LevelContext::setCurrent(nullptr);
    ASSERT_NE(coin, nullptr);

    auto* render = coin->getComponent<RenderComponent>();
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->getNode()->getLocalZOrder(), 5);
    const ComponentRegistry::Kind* kind = ComponentRegistry::find(RenderComponent::KIND);
    EXPECT_EQ(kind->nodeOf(render), render->getNode()) << "the factory finds the node for groups";
    auto* animation = coin->getComponent<AnimationComponent>();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->getCurrent(), nullptr);
    EXPECT_EQ(animation->getCurrent()->getName(), "still");
    // The command is routed by component and command name. "spin" refers to the indexed
    // "coin-spin" while "still" is described inline, so the switch covers both ways of naming an
    // animation.
    EXPECT_TRUE(dispatchCommand(coin.get(), "animation", "change", record(R"({"name": "spin"})")));
    EXPECT_EQ(animation->getCurrent()->getName(), "spin");
}

}  // namespace
