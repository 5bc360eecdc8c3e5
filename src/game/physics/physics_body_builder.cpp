/*
 * Turns a physics record into a Box2D body with its fixtures. The body settings are read first,
 * with instance overrides, and the body is created through PhysicsFactory; then each map in
 * "fixtures" is made into a shape chosen by its "kind" and attached. A fixture that fails is
 * reported and left out while the body and its other fixtures stay. The mass fix-up comes last
 * because it depends on what the fixtures added.
 */
#include "game/physics/physics_body_builder.hpp"

#include <cmath>
#include <vector>

#include "data/data_enums.hpp"
#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_shapes.hpp"
#include "game/physics/physics_units.hpp"

using Lirana::ValueMapUtils;

namespace {

// Put before a body key to form the instance's override key, so "type" is looked up there as
// "physics_body_type".
const std::string BODY_OVERRIDE = "physics_body_";
// Instance sizes are pixels; 4.8 px (0.1 m) when the instance does not give them.
constexpr float DEFAULT_INSTANCE_SIZE = 4.8f;

float instanceSize(const DataMap* instance, const char* key) {
    return instance ? ValueMapUtils::tryGetFloat(key, *instance, DEFAULT_INSTANCE_SIZE) : DEFAULT_INSTANCE_SIZE;
}

// A tag given as text is looked up as a PhysicsTag name, a number is taken as it is, and a missing
// tag is 0.
int readTag(const DataMap& fixture) {
    const DataValue* v = ValueMapUtils::find("tag", fixture);
    if (!v) return 0;
    if (v->isString()) return static_cast<int>(DataIndexManager::getInstance().getClass<PhysicsTag>(v->asString()));
    return v->asInt();
}

// Missing or empty names give 0. Under Box2D's default filter a fixture with mask 0 meets nothing,
// unless it shares a non-zero group index that decides instead.
uint16_t readBits(const DataMap& fixture, const char* key) {
    std::string names = ValueMapUtils::tryGetString(key, fixture, "");
    if (names.empty()) return 0;
    return static_cast<uint16_t>(DataIndexManager::getInstance().parseEnumBitSet<PhysicsBit>(names));
}

// Entries that are not lists or hold fewer than two values are dropped, so the outline gets
// shorter and the shape checks judge what remains. The offset moves each point: (1, 2) with offset
// (0.5, 0) becomes (1.5, 2).
std::vector<b2Vec2> readVertices(const DataMap& fixture, const b2Vec2& offset) {
    std::vector<b2Vec2> out;
    const DataValue* list = ValueMapUtils::find("vertices", fixture);
    if (!list) return out;
    for (const DataValue& v : list->asValueVector()) {
        if (!v.isVector()) continue;
        const DataList& xy = v.asValueVector();
        if (xy.size() < 2) continue;
        out.emplace_back(xy[0].asFloat() + offset.x, xy[1].asFloat() + offset.y);
    }
    return out;
}

b2BodyType readBodyType(const std::string& type) {
    if (type == "dynamic") return b2_dynamicBody;
    if (type == "kinematic") return b2_kinematicBody;
    return b2_staticBody;
}

}  // namespace

// Position and size are settled in metres first, then the settings, then the shape. Whichever step
// fails leaves its text in `reason`, which is reported once at the end.
bool PhysicsBodyBuilder::addFixture(b2Body* body, const DataMap& fixture, const DataMap* instance,
                                    const std::string& label) {
    const std::string kind = ValueMapUtils::tryGetString("kind", fixture, "solidbox");
    const std::string field = "body.fixtures (" + kind + ")";
    b2Vec2 centre(ValueMapUtils::tryGetFloat("x", fixture, 0), ValueMapUtils::tryGetFloat("y", fixture, 0));
    float width = ValueMapUtils::tryGetFloat("width", fixture, 0.1f);
    float height = ValueMapUtils::tryGetFloat("height", fixture, 0.1f);
    if (instance) {
        float iw = instanceSize(instance, "width"), ih = instanceSize(instance, "height");
        // The anchors are fractions of the instance's size. At 48 px to the metre, a width of 96
        // px with x_anchor 0.5 moves the centre by 1 m.
        centre.x += ValueMapUtils::tryGetFloat("x_anchor", fixture, 0) * iw / PTM_RATIO;
        centre.y += ValueMapUtils::tryGetFloat("y_anchor", fixture, 0) * ih / PTM_RATIO;
        // A negative width asks for the instance's own width, with width_add in metres on top: 96
        // px and -0.1 give 1.9 m. Without an instance the negative value stays.
        if (width < 0) width = iw / PTM_RATIO + ValueMapUtils::tryGetFloat("width_add", fixture, 0);
        if (height < 0) height = ih / PTM_RATIO + ValueMapUtils::tryGetFloat("height_add", fixture, 0);
    }

    FixtureSettings s;
    s.density = static_cast<float>(ValueMapUtils::tryGetInt("density", fixture, 0));
    s.friction = ValueMapUtils::tryGetFloat("friction", fixture, 0.2f);
    s.restitution = ValueMapUtils::tryGetFloat("restitution", fixture, 0);
    s.sensor = ValueMapUtils::tryGetBool("sensor", fixture, false);
    s.tag = readTag(fixture);
    s.filter.categoryBits = readBits(fixture, "catBits");
    s.filter.maskBits = readBits(fixture, "maskBits");
    s.filter.groupIndex = static_cast<int16_t>(ValueMapUtils::tryGetInt("group", fixture, 0));

    std::string reason;
    bool built = false;
    // Checked before the kind is looked at, so a bad position is reported even for an unknown
    // kind.
    if (!PhysicsShapes::isUsable(centre)) {
        reason = "position not finite or out of range";
    } else if (kind == "solidbox") {
        b2PolygonShape box;
        built = PhysicsShapes::makeBox(box, {width / 2, height / 2}, centre, reason) &&
                PhysicsFactory::addFixture(body, box, s, reason);
    } else if (kind == "edgebox") {
        // A chain has no area and so no mass. Dropping the density also keeps a negative one in
        // the record from making the factory refuse the fixture.
        s.density = 0;
        // Written as !(width > 0) so that NaN, which fails every comparison, is refused too.
        if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
            reason = "box size not positive";
        } else {
            float hw = width / 2, hh = height / 2;
            std::vector<b2Vec2> corners = {{centre.x - hw, centre.y - hh},
                                           {centre.x + hw, centre.y - hh},
                                           {centre.x + hw, centre.y + hh},
                                           {centre.x - hw, centre.y + hh}};
            built = PhysicsFactory::addChain(body, corners, true, s, reason) != nullptr;
        }
    } else if (kind == "polygon") {
        b2PolygonShape polygon;
        built = PhysicsShapes::makePolygon(polygon, readVertices(fixture, centre), reason) &&
                PhysicsFactory::addFixture(body, polygon, s, reason);
    } else if (kind == "chain") {
        s.density = 0;
        bool looped = ValueMapUtils::tryGetBool("looped", fixture, false);
        built = PhysicsFactory::addChain(body, readVertices(fixture, centre), looped, s, reason) != nullptr;
    } else if (kind == "circle") {
        b2CircleShape circle;
        built =
            PhysicsShapes::makeCircle(circle, centre, ValueMapUtils::tryGetFloat("radius", fixture, 0.1f), reason) &&
            PhysicsFactory::addFixture(body, circle, s, reason);
    } else {
        // Unknown kinds are skipped silently, as every data-chosen kind is.
        return false;
    }
    if (!built) reportDataError(label, field, reason);
    return built;
}

b2Body* PhysicsBodyBuilder::build(b2World& world, const DataMap& physicsRecord, const DataMap* instance,
                                  const std::string& label) {
    const DataValue* bodyValue = ValueMapUtils::find("body", physicsRecord);
    if (!bodyValue || !bodyValue->isMap()) {
        reportDataError(label, "physics.body", "missing");
        return nullptr;
    }
    const DataMap& record = bodyValue->asValueMap();
    b2BodyDef def;
    def.gravityScale = static_cast<float>(
        ValueMapUtils::tryGetInt("gravityScale", record, BODY_OVERRIDE + "gravityScale", instance, 1));
    def.fixedRotation =
        ValueMapUtils::tryGetBool("fixedRotation", record, BODY_OVERRIDE + "fixedRotation", instance, false);
    def.angularDamping =
        ValueMapUtils::tryGetFloat("angularDamping", record, BODY_OVERRIDE + "angularDamping", instance, 0);
    def.linearDamping =
        ValueMapUtils::tryGetFloat("linearDamping", record, BODY_OVERRIDE + "linearDamping", instance, 0);
    def.type = readBodyType(ValueMapUtils::tryGetString("type", record, BODY_OVERRIDE + "type", instance, "static"));
    // Corrected here because createBody refuses such a damping outright, and the entity would then
    // have no body at all.
    for (float* damping : {&def.angularDamping, &def.linearDamping}) {
        if (!std::isfinite(*damping) || *damping < 0) {
            reportDataError(label, "physics.body damping", "negative or not finite; 0 used");
            *damping = 0;
        }
    }

    std::string reason;
    b2Body* body = PhysicsFactory::createBody(world, def, reason);
    if (!body) {
        reportDataError(label, "physics.body", reason);
        return nullptr;
    }
    const DataValue* fixtures = ValueMapUtils::find("fixtures", record);
    if (fixtures)
        for (const DataValue& f : fixtures->asValueVector())
            if (f.isMap()) addFixture(body, f.asValueMap(), instance, label);
    // Has to follow the fixtures, since only then is it known whether any of them gave the body
    // mass.
    PhysicsFactory::giveUnitMassIfMassless(body);
    return body;
}
