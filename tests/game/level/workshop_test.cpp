/*
 * Loads the demo workshop map and lets it run, to check spawners, groups of joined entities and
 * moving parts together. SetUp builds the layer from the map file and keeps its driver. The tests
 * step the director and then take a census of the live entities by walking the bodies of the
 * physics world. Since entities are found through their bodies, one without a body does not show
 * up in the counts.
 */
#include <box2d/b2_body.h>

#include <map>
#include <string>

#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/components/group/group_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/components/pickup/pickup_component.hpp"
#include "game/components/spawner/spawner_component.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "quenda/entity.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace {

using level_test::LevelFixture;

class WorkshopTest : public LevelFixture {
protected:
    // The base fixture has to be set up first, and the background prefix is set before the layer
    // is created. The driver is fetched last, because it comes from the finished layer.
    void SetUp() override {
        LevelFixture::SetUp();
        MapLayer::setBackgroundPrefix("babyland/meadow/");
        std::string error;
        auto map = engine::TMXTiledMap::create("Maps/demo-workshop.tmx", &error);
        ASSERT_TRUE(map) << error;
        layer = MapLayer::create(map, engine::Vec2(144, 960), "Maps/demo-workshop.tmx");
        ASSERT_TRUE(layer);
        enter();
        d = driver();
    }
    // Live entities with a body, by what they are: group member names, monster names, "coin".
    std::map<std::string, int> census() const {
        std::map<std::string, int> out;
        for (b2Body* b = d->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
            Quenda::Entity* e = BodyUserData::of(b).getEntity();
            // An entity marked as deleted can still have its body in the world, so it is skipped
            // here.
            if (!e || e->isDeleted()) continue;
            // These checks do not exclude each other: a monster that belongs to a group is counted
            // under both names.
            if (auto* g = e->getComponent<GroupComponent>()) ++out[g->getName()];
            if (auto* m = e->getComponent<MonsterComponent>()) ++out[m->getName()];
            if (e->getComponent<PickupComponent>()) ++out["coin"];
        }
        return out;
    }
    // Returns the first live match in the world's body list, or null when no group member has that
    // name.
    Quenda::Entity* member(const std::string& name) const {
        for (b2Body* b = d->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
            Quenda::Entity* e = BodyUserData::of(b).getEntity();
            auto* g = e && !e->isDeleted() ? e->getComponent<GroupComponent>() : nullptr;
            if (g && g->getName() == name) return e;
        }
        return nullptr;
    }
    // Looks up by entity name, not by group member name. Null means either no such entity or one
    // without a spawner.
    SpawnerComponent* spawner(const char* name) const {
        Quenda::Entity* e = d->getEntityByName(name);
        return e ? e->getComponent<SpawnerComponent>() : nullptr;
    }
    GameDriver* d = nullptr;
};

TEST_F(WorkshopTest, TheHiveAndTheChuteKeepSpawningWhileWaterAndTimeKeepTheirNumbersDown) {
    SpawnerComponent* hive = spawner("hive");
    SpawnerComponent* chute = spawner("chute");
    ASSERT_TRUE(hive && chute && spawner("press"));
    // Coins placed in the map are there from the start, so they are taken off later to leave those
    // from the chute. Reading a missing name from the census gives 0.
    const int coinsOnTheFloor = census()["coin"];
    int mostWalkers = 0, mostCoins = 0;
    // The census is taken after each of the 1200 steps because the peak matters, and a count at
    // the end could miss it.
    for (int frame = 0; frame < 20 * 60; ++frame) {
        director.step();
        std::map<std::string, int> now = census();
        mostWalkers = std::max(mostWalkers, now["hive-walker"]);
        mostCoins = std::max(mostCoins, now["coin"] - coinsOnTheFloor);
    }
    // 20 s: a walker every 3 s, a coin every 2 s; a walker takes about 6 s to reach the water.
    EXPECT_GE(hive->getSpawnCount(), 6);
    // 20 s at one coin every 2 s makes about 10, and 9 leaves room for the first delay. For the
    // hive, 20 / 3 rounds down to 6.
    EXPECT_GE(chute->getSpawnCount(), 9);
    // Walkers that live 6 s and come every 3 s overlap by two, or three around a spawn. The lower
    // bound of 1 catches a count that stays at zero because the name does not match.
    EXPECT_LE(mostWalkers, 3);
    EXPECT_GE(mostWalkers, 1);
    EXPECT_LE(mostCoins, 2);
    EXPECT_EQ(spawner("press")->getSpawnCount(), 0) << "never by itself";
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(WorkshopTest, TheCaterpillarsHeadTakesEverySegmentAndASegmentOnlyItself) {
    director.advance(2.0f);
    std::map<std::string, int> before = census();
    ASSERT_EQ(before["segment3"], 1);
    // Segment 3 goes first, while the head is alive, to show that the link works in one direction:
    // the other two segments and the head remain, three in total.
    d->removeEntity(member("segment3"));
    director.step();
    std::map<std::string, int> after = census();
    EXPECT_EQ(after["segment3"], 0);
    EXPECT_EQ(after["segment2"] + after["segment1"] + after["head"], 3);
    d->removeEntity(member("head"));
    director.step();
    after = census();
    EXPECT_EQ(after["head"] + after["segment1"] + after["segment2"], 0);
    EXPECT_EQ(after["plank"], 1) << "other groups stay";
    // Runs on for a second so that trouble after the removals, not just during them, would show up
    // among the complaints.
    director.advance(1.0f);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(WorkshopTest, TheHangingPlankSwingsOnItsHookAndTheDronesFlyTogether) {
    Quenda::Entity* plank = member("plank");
    Quenda::Entity* hook = member("hook");
    ASSERT_TRUE(plank && hook);
    b2Body* p = plank->getComponent<PhysicsComponent>()->getBody();
    b2Body* h = hook->getComponent<PhysicsComponent>()->getBody();
    const float startAngle = p->GetAngle();
    director.advance(1.0f);
    // The angle is in radians, so 0.5 is a turn of about 29 degrees.
    EXPECT_GT(std::fabs(p->GetAngle() - startAngle), 0.5f) << "it swings";
    // The hook holds the plank at the local point 1.5 m left of its centre. That point, turned
    // along with the plank, has to stay within 5 cm of the hook however far it swings.
    EXPECT_NEAR((p->GetWorldPoint(b2Vec2(-1.5f, 0)) - h->GetPosition()).Length(), 0, 0.05f) << "on its hook";
    b2Body* lead = member("lead")->getComponent<PhysicsComponent>()->getBody();
    b2Body* wing = member("wing")->getComponent<PhysicsComponent>()->getBody();
    // The wing drone keeps its place 1.5 m right of the lead and 0.5 m below it, within 10 cm.
    EXPECT_NEAR((wing->GetPosition() - lead->GetPosition() - b2Vec2(1.5f, -0.5f)).Length(), 0, 0.1f);
}

}  // namespace
