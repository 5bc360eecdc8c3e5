/*
 * Checks the decor component's basic dealings with its container: building a health bar from data,
 * telling data-built decorations from those added by effects, and making a component on demand.
 * The fixture joins a render node and a decor component in one entity, and each decoration's node
 * ends up in a container under that render node. Removal works by two routes, by class for
 * decorations from data and by tag for whatever holds the tag.
 */
#include "game/decor/decor_component.hpp"

#include "game/components/render/render_component.hpp"
#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using component_test::record;
using engine::RefPtr;

// The node is on no scene and nothing is stepped, so these tests see structure and positions but
// no animation.
class DecorComponentTest : public ComponentRecordTest {
protected:
    void SetUp() override {
        ComponentRecordTest::SetUp();
        node = engine::Node::create();
        node->setContentSize(engine::Size(48, 64));
        entity = Quenda::World::getInstance()->createEntity();
        entity->addComponent(RenderComponent::create(node));
        decor = DecorComponent::create();
        entity->addComponent(decor);
        entity->addToWorld();
    }
    // Fills are the children at z-order 1; hidden ones are cells the bar has but does not show as
    // filled.
    static int shownCells(HealthDecor& bar) {
        int n = 0;
        for (const auto& child : bar.getNode()->getChildren()) n += child->getLocalZOrder() == 1 && child->isVisible();
        return n;
    }
    RefPtr<engine::Node> node;
    RefPtr<Quenda::Entity> entity;
    RefPtr<DecorComponent> decor;
};

TEST_F(DecorComponentTest, AHealthBarShowsItsFilledCellsOverTheNode) {
    // Of the three entries only Health can be built; the unknown class and the bare number are
    // passed over without stopping the rest.
    const DataMap init = record(R"({"list": [{"decor": "Health", "maxHP": 5, "currentHP": 3, "offset": [1, 0]},
                                            {"decor": "Nothing"}, 4]})");
    DecorComponent::initPrototype(decor.get(), init, nullptr);
    ASSERT_NE(decor->getContainer(), nullptr);
    EXPECT_EQ(decor->getContainer()->getParent(), node.get());
    auto* bar = decor->getDecor<HealthDecor>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getNode()->getParent(), decor->getContainer());
    EXPECT_EQ(bar->getCellCount(), 5);
    EXPECT_EQ(shownCells(*bar), 3);
    // The offset moves the bar one unit of 48 right of the node's centre: 48 + 24 = 72. With no
    // vertical offset it sits 4 above the node's top, at 68.
    EXPECT_FLOAT_EQ(bar->getNode()->getPositionX(), 48 + 24);
    EXPECT_FLOAT_EQ(bar->getNode()->getPositionY(), 64 + 4);
    bar->setHP(0);
    EXPECT_EQ(shownCells(*bar), 0);
    bar->setHP(99);
    EXPECT_EQ(shownCells(*bar), 5) << "clamped to the cells";
}

TEST_F(DecorComponentTest, RemovingByClassTouchesOnlyDecorationsBuiltFromData) {
    const DataMap init = record(R"({"list": [{"decor": "Flash"}]})");
    DecorComponent::initPrototype(decor.get(), init, nullptr);
    decor->addDecor(engine::makeRef<FrozenDecor>(node->getContentSize()));
    // Counted with both the Flash from data and the Frozen block from an effect in place, so each
    // removal below is measured against the full container.
    const size_t children = decor->getContainer()->getChildren().size();
    DataMap frozen{{"class", DataValue("Frozen")}};
    EXPECT_TRUE(decor->runCommand("removeDecor", frozen));
    EXPECT_NE(decor->getDecor(FrozenDecor::TAG), nullptr) << "added by an effect, not by data";
    DataMap flash{{"class", DataValue("Flash")}};
    decor->runCommand("removeDecor", flash);
    EXPECT_EQ(decor->getDecor(FlashDecor::TAG), nullptr);
    EXPECT_EQ(decor->getDecorByClass(DecorClass::Flash), nullptr);
    EXPECT_EQ(decor->getContainer()->getChildren().size(), children - 1);

    // By tag even the effect's block goes, which the command by class had left alone; together
    // with Flash that makes two children fewer.
    decor->removeDecor(FrozenDecor::TAG);
    decor->removeDecor(FrozenDecor::TAG);  // a second removal does nothing
    EXPECT_EQ(decor->getContainer()->getChildren().size(), children - 2);
}

TEST_F(DecorComponentTest, EffectsMakeAComponentWhenTheEntityHasNone) {
    RefPtr<Quenda::Entity> bare = Quenda::World::getInstance()->createEntity();
    bare->addComponent(RenderComponent::create(engine::Node::create()));
    bare->addToWorld();
    DecorComponent* made = DecorComponent::obtain(bare.get());
    ASSERT_NE(made, nullptr);
    // The component made by the first call now belongs to the entity, so a second effect gets the
    // same one and not a rival.
    EXPECT_EQ(DecorComponent::obtain(bare.get()), made);
    made->addDecor(engine::makeRef<BubbleDecor>(engine::Size(48, 64)));
    EXPECT_NE(made->getDecor(BubbleDecor::TAG), nullptr);
    EXPECT_EQ(DecorComponent::obtain(nullptr), nullptr);
}

}  // namespace
