/*
 * Checks the node around the particle simulation: what it draws, which node movements its
 * particles follow, and when it leaves its parent. Most tests start from a description of one
 * motionless particle, call update to have it born, then visit the tree with a RecordingRenderer
 * and read the recorded quads. One test renders to real pixels instead, and another lets a running
 * scene do the updating. Placement has to come before the first update, because that is when the
 * birth position is fixed.
 */
#include "engine/fx/particle_system.hpp"

#include <gtest/gtest.h>

#include "engine/assets/file_utils.hpp"
#include "engine/base/random.hpp"
#include "engine/render/recording_renderer.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"

using engine::BlendMode;
using engine::Node;
using engine::ParticleSystem;
using engine::RecordingRenderer;
using engine::RefPtr;
using engine::ValueMap;
using engine::Vec2;

namespace {

constexpr float DT = 1.0f / 60.0f;

// One still, long-lived red square of 10 units, born in the first frame.
ValueMap oneStillParticle() {
    // About 16 births fall due in the first 1/60 s step and maxParticles limits them to one. No
    // speed is set, so the particle stays where it was born. The blend pair at the end is the one
    // the drawing test expects to read back as BlendMode::ADDITIVE.
    return ValueMap{
        {"maxParticles", 1},       {"emissionRate", 1000},     {"particleLifespan", 10.0}, {"duration", -1.0},
        {"startParticleSize", 10}, {"finishParticleSize", -1}, {"startColorRed", 1.0},     {"startColorGreen", 0.0},
        {"startColorBlue", 0.0},   {"startColorAlpha", 1.0},   {"finishColorRed", 1.0},    {"finishColorGreen", 0.0},
        {"finishColorBlue", 0.0},  {"finishColorAlpha", 1.0},  {"blendFuncSource", 770},   {"blendFuncDestination", 1}};
}

// Centre of the one drawn quad in world coordinates.
Vec2 drawnCentre(Node& root) {
    // The visit starts at the root with a default state, so the vertices include the transforms of
    // every node on the way down.
    RecordingRenderer renderer;
    root.visit(renderer, engine::VisitState{});
    EXPECT_EQ(renderer.entries().size(), 1u);
    // EXPECT does not stop the function, so this return keeps an empty list from being indexed.
    if (renderer.entries().empty()) return {};
    const auto& v = renderer.entries()[0].quad.vertices;
    // Vertices 0 and 2 are opposite corners: (195, 95) and (205, 105) average to (200, 100).
    return (v[0] + v[2]) * 0.5f;
}

}  // namespace

TEST(ParticleSystemTest, DrawsEachParticleAsAColouredSquareWithTheDescribedBlend) {
    RefPtr<ParticleSystem> system = ParticleSystem::createWithDictionary(oneStillParticle());
    ASSERT_TRUE(system);
    system->setPosition(200, 100);
    system->update(DT);
    RecordingRenderer renderer;
    system->visit(renderer, engine::VisitState{});
    ASSERT_EQ(renderer.entries().size(), 1u);
    const auto& quad = renderer.entries()[0].quad;
    EXPECT_EQ(quad.blend, BlendMode::ADDITIVE);
    EXPECT_EQ(quad.color, engine::Color4B(255, 0, 0, 255));
    EXPECT_EQ(quad.node, system.get());
    // A 10 unit square centred on (200, 100) reaches 5 units to each side.
    EXPECT_TRUE(quad.vertices[0].fuzzyEquals(Vec2(195, 95), 1e-3f));
    EXPECT_TRUE(quad.vertices[2].fuzzyEquals(Vec2(205, 105), 1e-3f));

    system->setOpacity(128);  // the node's opacity fades its particles
    // Without this, entry 0 would still be the quad drawn at full opacity.
    renderer.clear();
    system->visit(renderer, engine::VisitState{});
    EXPECT_NEAR(renderer.entries()[0].quad.color.a, 128, 1);
}

TEST(ParticleSystemTest, PositionTypesDecideWhichMovesTheParticlesFollow) {
    // Both expected centres are in world coordinates, and the second includes both moves: GROUPED
    // goes from y 0 to 20, then to 20 + 50 = 70. FREE follows neither move and RELATIVE only the
    // parent's.
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 afterEmitterMove, afterParentMove;
    };
    // Born at (110, 0) in the world: the parent at (100, 0), the emitter at (10, 0) inside it.
    // Then the emitter moves by (0, 20), then the parent by (0, 50).
    const Case cases[] = {
        {ParticleSystem::PositionType::FREE, {110, 0}, {110, 0}},
        {ParticleSystem::PositionType::RELATIVE, {110, 0}, {110, 50}},
        {ParticleSystem::PositionType::GROUPED, {110, 20}, {110, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        RefPtr<Node> parent = Node::create();
        parent->setPosition(100, 0);
        RefPtr<ParticleSystem> system = ParticleSystem::createWithDictionary(oneStillParticle());
        system->setPositionType(c.type);
        system->setPosition(10, 0);
        parent->addChild(system);
        // Comes after the node is placed and parented, so the birth point takes in both positions.
        // There is no further update, so later differences come from drawing alone.
        system->update(DT);
        // Before anything moves, all three types must agree.
        EXPECT_TRUE(drawnCentre(*parent).fuzzyEquals(Vec2(110, 0), 1e-3f));
        system->setPosition(10, 20);
        EXPECT_TRUE(drawnCentre(*parent).fuzzyEquals(c.afterEmitterMove, 1e-3f));
        parent->setPosition(100, 50);
        EXPECT_TRUE(drawnCentre(*parent).fuzzyEquals(c.afterParentMove, 1e-3f));
    }
}

TEST(ParticleSystemTest, RemovesItselfWhenFinishedOnlyIfAsked) {
    ValueMap map = oneStillParticle();
    map["duration"] = 0.5;
    map["particleLifespan"] = 1.0;
    for (bool autoRemove : {true, false}) {
        RefPtr<Node> parent = Node::create();
        RefPtr<ParticleSystem> system = ParticleSystem::createWithDictionary(map);
        system->setAutoRemoveOnFinish(autoRemove);
        parent->addChild(system);
        // 90 frames are 1.5 s, enough for 0.5 s of emission and a full life of 1 s after it. The
        // RefPtr keeps the system usable for the remaining updates and checks once its parent has
        // dropped it.
        for (int i = 0; i < 90; ++i) system->update(DT);
        EXPECT_FALSE(system->isActive());
        EXPECT_EQ(system->getParticleCount(), 0u);
        EXPECT_EQ(parent->getChildrenCount(), autoRemove ? 0u : 1u);
    }
}

TEST(ParticleSystemTest, TakesItsPositionFromTheDescription) {
    ValueMap map = oneStillParticle();
    // These keys place the node itself, so they can be read back through getPosition.
    map["sourcePositionx"] = 30;
    map["sourcePositiony"] = 40;
    RefPtr<ParticleSystem> system = ParticleSystem::createWithDictionary(map);
    EXPECT_EQ(system->getPosition(), Vec2(30, 40));
}

TEST(ParticleSystemTest, AdditiveParticlesLightUpTheSoftwareTarget) {
    RefPtr<Node> root = Node::create();
    RefPtr<ParticleSystem> system = ParticleSystem::createWithDictionary(oneStillParticle());
    // White leaves the particle's own red unchanged when the two are multiplied.
    system->setTexture(testing_support::solidTexture(4, 4, engine::Color4B::WHITE));
    // The square covers x 25 to 35 and y 15 to 25, so the pixel checked at (30, 20) is inside it
    // and the one at (40, 20) outside.
    system->setPosition(30, 20);
    root->addChild(system);
    system->update(DT);
    // The blue of 80 tells the blends apart: adding red keeps it and gives (255, 0, 80), while an
    // opaque overlay would give a blue of 0.
    auto target = testing_support::renderTree(*root, 64, 48, engine::Color4B(0, 0, 80, 255));
    ASSERT_TRUE(target);
    auto image = target->readPixels();
    testing_support::keepForInspection(*image, "particle_additive.png");
    // Red added onto the dark blue background inside the square, the background outside it.
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 30, 20), engine::Color4B(255, 0, 80, 255)))
        << testing_support::describe(testing_support::pixelAt(*image, 30, 20));
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 40, 20), engine::Color4B(0, 0, 80, 255)));
}

TEST(ParticleSystemTest, InARunningSceneItUpdatesEveryFrameAndLeavesWhenDone) {
    testing_support::ManualDirector director;
    ValueMap map = oneStillParticle();
    map["duration"] = 0.5;
    map["particleLifespan"] = 1.0;
    // 20 per second for 0.5 s makes 10 particles, well under the cap of 100, so the count depends
    // on the rate alone.
    map["emissionRate"] = 20;
    map["maxParticles"] = 100;
    RefPtr<ParticleSystem> system = ParticleSystem::createWithDictionary(map);
    system->setAutoRemoveOnFinish(true);
    director.scene()->addChild(system);
    // The test never calls update itself; the system advances only because it is in the running
    // scene.
    director.advance(0.5f);
    EXPECT_FALSE(system->isActive());
    EXPECT_NEAR(static_cast<double>(system->getParticleCount()), 10.0, 1.0);
    // Now at 1.4 s, while particles born near 0.5 s live until about 1.5 s.
    director.advance(0.9f);
    EXPECT_EQ(system->getParent(), director.scene());  // the last particles still live
    director.advance(0.1f);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(system->getReferenceCount(), 1);  // only this test holds it now
}

TEST(ParticleSystemTest, ADescriptionWithNoParticleLifeEmitsItsWholeCountAtOnce) {
    engine::FileUtils::getInstance().addSearchPath(std::string(PLATFORMER_SOURCE_DIR) + "/tests/engine/fx/");
    // Lives are drawn at random, so a fixed seed keeps the number of particles on show the same
    // from run to run.
    engine::Random::seed(3);
    RefPtr<ParticleSystem> ring = ParticleSystem::create("descriptions/explosion_ring.plist");
    // Drops the added search path once the description is loaded, so it does not reach other
    // tests.
    engine::FileUtils::freeInstance();
    ASSERT_TRUE(ring);
    // With no life to divide by, count over life gives no usable rate, and the burst marker takes
    // its place.
    EXPECT_EQ(ring->getDescription().emissionRate, engine::ParticleDescription::EMISSION_RATE_BURST);
    ring->update(DT);
    // Lives spread 0.8 s either side of none: the half given more than one step is on show.
    const size_t shown = ring->getParticleCount();
    EXPECT_GT(shown, 12u);
    EXPECT_LE(shown, 48u);
    RecordingRenderer renderer;
    ring->visit(renderer, engine::VisitState{});
    EXPECT_EQ(renderer.entries().size(), shown);
    // A zero duration bursts once; the ring then fades out.
    EXPECT_FALSE(ring->isActive());
    // 60 frames are 1 s, longer than the longest life of 0.8 s. The count may only stay at or
    // below the first one, which a second burst would break.
    for (int i = 0; i < 60; ++i) {
        ring->update(DT);
        ASSERT_LE(ring->getParticleCount(), shown);
    }
    EXPECT_EQ(ring->getParticleCount(), 0u);

    // A rate written in the description still wins over the count over the life.
    ValueMap paced = oneStillParticle();
    // Zero life alone would select the burst, so a result of 10 can only come from the written
    // rate.
    paced["particleLifespan"] = 0.0;
    paced["emissionRate"] = 10;
    EXPECT_EQ(ParticleSystem::createWithDictionary(paced)->getDescription().emissionRate, 10.0f);
}
