/*
 * Runs the move system for two seconds over three entities with a node and a speed: a free one,
 * one with a body and one switched off. Only the first may drift.
 */
#include "game/components/move/move_system.hpp"

#include "engine/scene/node.hpp"
#include "game/components/move/move_component.hpp"
#include "game/components/render/render_component.hpp"
#include "tests/game/components/system_world_fixture.hpp"

namespace {

using engine::RefPtr;

using MoveSystemTest = system_test::SystemWorld<MoveSystem>;

TEST_F(MoveSystemTest, NodesWithoutABodyDriftBySpeedTimesFortyEightPixelsASecond) {
    // Makes a new node per call, so that the three entities cannot move one another's.
    auto node = [] {
        RefPtr<engine::Node> n = engine::Node::create();
        n->setPosition(engine::Vec2(100, 200));
        return n;
    };
    RefPtr<RenderComponent> cloud = RenderComponent::create(node());
    entity(nullptr, cloud, MoveComponent::create(-0.5f, 0.25f));
    RefPtr<RenderComponent> withBody = RenderComponent::create(node());
    entity(body(b2_staticBody, b2Vec2(0, 0)), withBody, MoveComponent::create(1, 1));
    RefPtr<MoveComponent> offMove = MoveComponent::create(1, 1);
    RefPtr<RenderComponent> off = RenderComponent::create(node());
    entity(nullptr, off, offMove);
    offMove->setActive(false);

    for (int i = 0; i < 120; ++i) frame();
    // 120 frames are 2 seconds: x goes from 100 to 52 and y from 200 to 224. The tolerance allows
    // for rounding summed over the frames.
    EXPECT_NEAR(cloud->getNode()->getPositionX(), 100 - 0.5f * 48 * 2, 1e-2);
    EXPECT_NEAR(cloud->getNode()->getPositionY(), 200 + 0.25f * 48 * 2, 1e-2);
    EXPECT_EQ(withBody->getNode()->getPosition(), engine::Vec2(100, 200)) << "its body places it";
    EXPECT_EQ(off->getNode()->getPosition(), engine::Vec2(100, 200));
}

}  // namespace
