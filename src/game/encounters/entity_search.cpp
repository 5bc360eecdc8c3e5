/*
 * Sends a fan of rays out from a point, gathers the bodies whose fixtures carry the wanted tags,
 * and hands their entities to a visitor. The hits of each ray are sorted by distance and merged
 * into one list without repeats. That list becomes held entity references, and visiting starts
 * only after the last ray, so a visit that removes something cannot disturb the search.
 */
#include "game/encounters/entity_search.hpp"

#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/ref.hpp"
#include "game/driver/game_driver.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"

namespace {
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

// Every fixture of the tags along one ray, with its fraction; the ray is never cut short.
class AllHits : public b2RayCastCallback {
public:
    // Keeps references only; both vectors must outlive the callback.
    AllHits(const std::vector<int>& tags, std::vector<std::pair<float, b2Body*>>& hits) : _tags(tags), _hits(hits) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        const int tag = getFixtureTag(fixture);
        if (std::find(_tags.begin(), _tags.end(), tag) != _tags.end()) _hits.emplace_back(fraction, fixture->GetBody());
        // Tells Box2D to carry on at full length, so bodies behind the first one are reported too.
        return 1;
    }

private:
    const std::vector<int>& _tags;
    std::vector<std::pair<float, b2Body*>>& _hits;
};
}  // namespace

void EntitySearch::enumerate(GameDriver& driver, std::initializer_list<PhysicsTag> tags, const b2Vec2& centre, int rays,
                             float radius, const Visit& visit) {
    PhysicsWorld* world = driver.getPhysicsWorld();
    // Box2D asserts on a ray of no length.
    if (!world || !visit || rays <= 0 || !(radius > 0) || !std::isfinite(radius) || !centre.IsValid()) return;
    rays = std::min(rays, MAX_RAYS);
    std::vector<int> wanted;
    for (PhysicsTag t : tags) wanted.push_back(static_cast<int>(t));
    std::vector<std::pair<b2Body*, float>> found;
    std::unordered_set<b2Body*> seen;
    std::vector<std::pair<float, b2Body*>> hits;
    for (int i = 0; i < rays; ++i) {
        // Angles are cut to whole degrees: with 7 rays they are 0, 51, 102, 154 and so on.
        const float a = std::floor(float(i) * 360.0f / float(rays)) * DEG_TO_RAD;
        const b2Vec2 end = centre + radius * b2Vec2(std::cos(a), std::sin(a));
        hits.clear();
        AllHits callback(wanted, hits);
        world->rayCast(&callback, centre, end);
        // Box2D reports fixtures along a ray in no fixed order.
        std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        // A body keeps the distance from the first ray that met it, even if a later ray meets it
        // closer. With radius 10, a fraction of 0.25 gives 2.5.
        for (const auto& [fraction, body] : hits)
            if (seen.insert(body).second) found.emplace_back(body, fraction * radius);
    }
    // Held while visiting: a visit may remove entities.
    std::vector<std::pair<engine::RefPtr<Quenda::Entity>, float>> entities;
    for (const auto& [body, distance] : found)
        if (Quenda::Entity* e = BodyUserData::of(body).getEntity()) entities.emplace_back(e, distance);
    // Tested just before each visit, since an earlier visit may have deleted this entity.
    for (const auto& [entity, distance] : entities)
        if (!entity->isDeleted()) visit(entity.get(), distance);
}
