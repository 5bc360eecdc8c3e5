// Prototype physics records from outside: whatever they hold, Box2D must not abort and no body may end up
// at a position that is not a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "data/json_utils.hpp"
#include "data/value_map_utils.hpp"
#include "engine/base/log.hpp"
#include "game/physics/physics_anchors.hpp"
#include "game/physics/physics_body_builder.hpp"
#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_joints.hpp"
#include "game/physics/physics_world.hpp"

// Reads the input as one JSON object and builds from its members two bodies, the first one's
// anchors, a joint, a platform and a character box, all in a single fresh world. The world then
// runs for a few steps before each body in it is checked. Input that is not an object ends the run
// early, and a body that could not be built is left out of the anchor calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    DataValue root = Lirana::JsonUtils::getValueFromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root.isMap()) return 0;
    const DataMap& r = root.asValueMap();
    // Hands out references, so an absent key yields the map of the shared DataValue::Null rather
    // than a temporary that would dangle.
    auto member = [&](const char* key) -> const DataMap& {
        auto it = r.find(key);
        return it == r.end() ? DataValue::Null.asValueMap() : it->second.asValueMap();
    };
    // Null when the record has no "instance", which the builders can tell apart from an empty map.
    const DataMap* instance = r.count("instance") ? &member("instance") : nullptr;

    auto world = PhysicsWorld::create();
    b2World& w = world->getWorld();
    b2Body* body = PhysicsBodyBuilder::build(w, member("physics"), instance, "fuzz");
    b2Body* other = PhysicsBodyBuilder::build(w, member("other"), nullptr, "fuzz");
    if (body) PhysicsAnchors::setUp(body, member("init"), instance, "fuzz");
    PhysicsJoints::createFromRecord(member("joint"), body, other, "fuzz");

    // Entries with fewer than two elements are skipped: [[0,0],[1],[2,3]] gives two points.
    std::vector<b2Vec2> points;
    auto it = r.find("platform");
    if (it != r.end())
        for (const DataValue& p : it->second.asValueVector())
            if (p.asValueVector().size() >= 2)
                points.emplace_back(p.asValueVector()[0].asFloat(), p.asValueVector()[1].asFloat());
    bool closed = Lirana::ValueMapUtils::tryGetBool("closed", r, false);
    PhysicsFactory::createPlatform(w, {0, 0}, points, closed, 999, false);
    engine::Vec2 hero = Lirana::ValueMapUtils::tryGetVec2("hero", r, engine::Vec2(1, 1.25f));
    PhysicsFactory::createCharacterBox(w, {hero.x, hero.y});

    // Twenty steps of 1/60 come to a third of a second, with the deferred actions run ahead of
    // each step.
    for (int i = 0; i < 20; ++i) {
        world->runDeferredActions();
        world->step(1.0f / 60);
    }
    // Walks the world's own list, so the platform and the character box are checked too.
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
        if (!b->GetPosition().IsValid() || !std::isfinite(b->GetAngle())) std::abort();
    if (body) PhysicsAnchors::destroyBodyWithAnchors(body);
    return 0;
}
