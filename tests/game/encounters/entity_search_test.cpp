/*
 * Casts rays from a point through the driver's enumerate calls and checks which entities the
 * callback receives. Monsters are put in a row at the height of the centre, so that one ray meets
 * several of them, and the callback counts the visits and keeps the distance for each. Requests
 * with no rays, no range or no valid centre must end without a callback.
 */
#include "game/encounters/entity_search.hpp"

#include <map>

#include "tests/game/encounters/encounter_fixture.hpp"

namespace {

using engine::RefPtr;
using EntitySearchTest = encounter_test::EncounterFixture;

TEST_F(EntitySearchTest, EveryBodyOfTheTagsIsSeenOnceWithItsDistance) {
    RefPtr<Quenda::Entity> near = monster(1, true, 12), far = monster(1, true, 15), behind = monster(1, true, 16);
    RefPtr<Quenda::Entity> outOfReach = monster(1, true, 25);
    const b2Vec2 centre(10, 1.5f);
    for (Quenda::Entity* e : {near.get(), far.get(), behind.get(), outOfReach.get()})
        e->getComponent<PhysicsComponent>()->getBody()->SetTransform(
            b2Vec2(e->getComponent<PhysicsComponent>()->getBody()->GetPosition().x, 1.5f), 0);
    // Many of the 360 rays hit the same body, so visits are counted per entity to show that
    // repeats are dropped.
    std::map<Quenda::Entity*, int> seen;
    std::map<Quenda::Entity*, float> distance;
    d->enumerateMonsters(centre, 360, 7, [&](Quenda::Entity* e, float dist) {
        ++seen[e];
        distance[e] = dist;
    });
    EXPECT_EQ(seen.size(), 3u);
    for (auto [e, n] : seen) EXPECT_EQ(n, 1);
    // The centre is at x = 10 and the monster at 12; the distance is 1.5 because it is measured to
    // the surface at 11.5.
    EXPECT_NEAR(distance[near.get()], 1.5f, 0.05f) << "to its near side";
    EXPECT_EQ(seen.count(behind.get()), 1u) << "a ray goes on through what it meets";
    EXPECT_EQ(seen.count(outOfReach.get()), 0u);

    // What would reach Box2D degenerate casts nothing.
    int calls = 0;
    auto count = [&](Quenda::Entity*, float) { ++calls; };
    d->enumerateMonsters(centre, 0, 7, count);
    d->enumerateMonsters(centre, 36, 0, count);
    d->enumerateMonsters(centre, 36, -1, count);
    d->enumerateMonsters(b2Vec2(NAN, 0), 36, 5, count);
    EXPECT_EQ(calls, 0);
    d->enumerateMonsters(centre, 1000000, 7, count);
    EXPECT_EQ(calls, 3) << "rays clamp";
    d->enumerateEntities({PhysicsTag::Hazard}, centre, 36, 7, count);
    EXPECT_EQ(calls, 3) << "other tags";
}

}  // namespace
