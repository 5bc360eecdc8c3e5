/*
 * Turns the object groups and tile layers of a level's map into physics bodies and game entities.
 * build runs the steps in a fixed order: walls, platforms, zones, movers, single entities, then
 * egg and gold tiles. Map data is in pixels while the physics world is in metres, 48 pixels to
 * one, so each step converts before it places anything. Entities come from the factories, get
 * their render node attached to the MapLayer, and are mostly positioned through the GameDriver.
 * Missing groups or layers are skipped, so a map need not have them all.
 */
#include "game/level/level_objects.hpp"

#include <optional>
#include <set>

#include "app/timing.hpp"
#include "data/data_enums.hpp"
#include "data/data_error.hpp"
#include "data/value_map_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/tiled/tmx_layer.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/checkpoint/check_point_component.hpp"
#include "game/components/group/group_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/factory/level_entity_factory.hpp"
#include "game/level/map_layer.hpp"
#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {
constexpr float TILE = 48.0f;
constexpr int MOVER_Z_ORDER = 1;
// A pole stands 1.5 m above the foot of its checkpoint's object.
constexpr float POLE_LIFT = 1.5f;
constexpr engine::Size POLE_SIZE{96, 144};

int tagOf(PhysicsTag tag) { return static_cast<int>(tag); }

b2World& worldOf(MapLayer& layer) { return layer.getDriver()->getPhysicsWorld()->getWorld(); }

// Objects whose kind of component is not in this build yet: reported once per level and group.
bool kindAvailable(const char* kind) {
    const ComponentRegistry::Kind* k = ComponentRegistry::find(kind);
    // A kind can be listed in the registry and still have a class id of 0, which counts as not
    // available.
    return k && k->classId != 0;
}

// Content for kinds a later build brings is not an error of the map: said once per level and kind.
void reportSkipped(MapLayer& layer, const std::string& group, const std::string& what) {
    if (layer.isFirstMention(what)) engine::logInfo(layer.getMapFile() + ": " + group + ": " + what);
}

engine::Vec2 centreOf(const DataMap& o) {
    const float x = ValueMapUtils::tryGetFloat("x", o, 0), y = ValueMapUtils::tryGetFloat("y", o, 0);
    const float w = ValueMapUtils::tryGetFloat("width", o, 0), h = ValueMapUtils::tryGetFloat("height", o, 0);
    // Gives the centre in metres from a corner and size in pixels: x 96 and width 48 give 2 + 0.5
    // = 2.5. Callers that need pixels multiply by TILE again.
    return {x / TILE + w / (2 * TILE), y / TILE + h / (2 * TILE)};
}

void buildBox(MapLayer& layer, const DataMap& o, int tag, bool sensor) {
    const float w = ValueMapUtils::tryGetFloat("width", o, 0), h = ValueMapUtils::tryGetFloat("height", o, 0);
    const engine::Vec2 c = centreOf(o);
    // The factory checks the size and reports what it cannot build.
    PhysicsFactory::createPlatform(worldOf(layer), b2Vec2(w / TILE, h / TILE), b2Vec2(c.x, c.y), tag, sensor);
}

void forEachObject(MapLayer& layer, const char* group, const std::function<void(const DataMap&)>& f) {
    // An absent group is not an error; the callback just never runs. The map handed to it belongs
    // to the object list, so callbacks use it only during the call.
    engine::TMXObjectGroup* objects = layer.getTiledMap()->getObjectGroup(group);
    if (!objects) return;
    for (const DataValue& object : objects->getObjects()) {
        if (object.isMap()) f(object.asValueMap());
    }
}

// At the node's own z-order unless one is given.
void addRenderNode(MapLayer& layer, Quenda::Entity* entity, std::optional<int> zOrder = std::nullopt) {
    RenderComponent* render = layer.getDriver()->getData().getRender(entity);
    engine::Node* node = render ? render->getNode() : nullptr;
    // A node that already has a parent is left there, since adding it a second time would break
    // the scene tree's rule of one parent. Entities without a render component are passed over in
    // the same way.
    if (!node || node->getParent()) return;
    layer.addChild(engine::RefPtr<engine::Node>(node), zOrder.value_or(node->getLocalZOrder()));
}
}  // namespace

void LevelObjects::build(MapLayer& layer) {
    buildWalls(layer);
    uint64_t start = benchmark::Timing::now();
    buildPlatforms(layer);
    benchmark::Timing::logTiming("/LOADING/ platforms", start);
    buildZones(layer, "Water", tagOf(PhysicsTag::Water));
    benchmark::Timing::logTiming("/LOADING/ water", start);
    buildZones(layer, "Stairs", tagOf(PhysicsTag::Stairs));
    start = benchmark::Timing::now();
    buildMovingPlatforms(layer);
    benchmark::Timing::logTiming("/LOADING/ moving platforms", start);
    start = benchmark::Timing::now();
    buildEntities(layer);
    benchmark::Timing::logTiming("/LOADING/ entities", start);
    buildTileEntities(layer, "Egg", true);
    start = benchmark::Timing::now();
    buildTileEntities(layer, "Golds", false);
    benchmark::Timing::logTiming("/LOADING/ pickups", start);
}

void LevelObjects::buildWalls(MapLayer& layer) {
    const engine::Size size = layer.getTiledMap()->getMapSize();
    const float w = size.width, h = size.height;
    b2World& world = worldOf(layer);
    // The map size is in tiles, and one tile is one metre here. Each wall is a metre thick and
    // centred half a metre outside, so its inner face lies exactly on the map's edge: the left one
    // spans x -1 to 0.
    PhysicsFactory::createPlatform(world, b2Vec2(1, h), b2Vec2(-0.5f, h / 2), 0, false);
    PhysicsFactory::createPlatform(world, b2Vec2(1, h), b2Vec2(w + 0.5f, h / 2), 0, false);
    PhysicsFactory::createPlatform(world, b2Vec2(w, 1), b2Vec2(w / 2, h + 0.5f), 0, false);
    // Falling out of the map counts as water.
    PhysicsFactory::createPlatform(world, b2Vec2(w, 4), b2Vec2(w / 2, -6), tagOf(PhysicsTag::Water), false);
}

void LevelObjects::buildPlatforms(MapLayer& layer) {
    forEachObject(layer, "Platforms", [&](const DataMap& o) {
        const DataValue* points = ValueMapUtils::find("points", o);
        // Three shapes are told apart by their data: "points" makes a closed outline,
        // "polylinePoints" an open line, and neither means a plain box from the object's width and
        // height.
        const bool closed = points && points->isVector();
        if (!closed) points = ValueMapUtils::find("polylinePoints", o);
        if (!points || !points->isVector()) {
            buildBox(layer, o, tagOf(PhysicsTag::Ground), false);
            return;
        }
        std::vector<b2Vec2> vertices;
        for (const DataValue& p : points->asValueVector()) {
            if (!p.isMap()) continue;
            const DataMap& m = p.asValueMap();
            // Point coordinates run downwards from the object's position while world y runs
            // upwards, hence the minus sign: a point 48 pixels down becomes -1. The vertices stay
            // relative to the object, whose position is passed separately.
            vertices.emplace_back(ValueMapUtils::tryGetFloat("x", m, 0) / TILE,
                                  -ValueMapUtils::tryGetFloat("y", m, 0) / TILE);
        }
        const b2Vec2 at(ValueMapUtils::tryGetFloat("x", o, 0) / TILE, ValueMapUtils::tryGetFloat("y", o, 0) / TILE);
        PhysicsFactory::createPlatform(worldOf(layer), at, vertices, closed, tagOf(PhysicsTag::Ground), false);
    });
}

void LevelObjects::buildZones(MapLayer& layer, const char* group, int tag) {
    // Zones are built as sensors, unlike platforms, so they report contact without blocking
    // movement.
    forEachObject(layer, group, [&](const DataMap& o) { buildBox(layer, o, tag, true); });
}

void LevelObjects::buildMovingPlatforms(MapLayer& layer) {
    forEachObject(layer, "MovingPlatforms", [&](const DataMap& o) {
        const std::string type = ValueMapUtils::tryGetString("name", o, "");
        engine::RefPtr<Quenda::Entity> mover = LevelEntityFactory::createMovingPlatform(type, o);
        // There is no adjustPosition call here because the factory has already placed the platform
        // at the start of its range.
        if (mover) addRenderNode(layer, mover.get(), MOVER_Z_ORDER);
    });
}

void LevelObjects::buildEntities(MapLayer& layer) {
    forEachObject(layer, "Entities", [&](const DataMap& o) { buildEntity(layer, o); });
}

void LevelObjects::buildEntity(MapLayer& layer, const DataMap& o) {
    GameDriver* driver = layer.getDriver();
    const engine::Vec2 c = centreOf(o);
    // The hero already exists in the driver, so this object only moves him. Returning here means
    // that a prototype on the same object has no effect.
    if (ValueMapUtils::tryGetString("name", o, "") == "character") {
        // The start is kept in pixels as the lower-left corner of a 48 by 60 hero, while the
        // driver takes the centre in metres. A centre of (2.5, 3) gives the corner (96, 114).
        layer.setHeroStart(engine::Vec2(c.x * TILE - 24, c.y * TILE - 30));
        driver->adjustPosition(driver->getHero(), b2Vec2(c.x, c.y));
        return;
    }
    const std::string prototype = ValueMapUtils::tryGetString("prototype", o, "");
    if (prototype.empty()) return;
    // Group prototypes are looked up first, so a name known as both a group and a single prototype
    // builds the group.
    if (driver->findGroupPrototype(prototype)) {
        if (!kindAvailable(ComponentRegistry::GROUP)) {
            reportSkipped(layer, "Entities", "groups are not built yet; left out");
            return;
        }
        engine::RefPtr<engine::Node> groupNode;
        engine::RefPtr<GroupMembers> members = EntityFactory::createFromGroupPrototype(prototype, groupNode, &o);
        if (!members || !groupNode) return;
        for (const auto& [name, member] : *members) {
            auto* group = member->getComponent<GroupComponent>();
            // Offsets are added straight to the centre, so they are in metres. A member without a
            // group component lands on the object's centre.
            const engine::Vec2 offset = group ? group->getOffset() : engine::Vec2(0, 0);
            driver->adjustPosition(member.get(), b2Vec2(c.x + offset.x, c.y + offset.y));
        }
        // The group node is added once for the whole group; unlike single entities, the members
        // are not passed to addRenderNode.
        layer.addChild(groupNode);
        return;
    }
    engine::RefPtr<Quenda::Entity> entity = EntityFactory::createFromPrototype(prototype, &o);
    if (!entity) return;
    addRenderNode(layer, entity.get());
    driver->adjustPosition(entity.get(), b2Vec2(c.x, c.y));
    auto* checkpoint = entity->getComponent<CheckPointComponent>();
    // The checkpoint entity stays in place in any case; only the Revive class goes on to get a
    // pole as a second entity.
    if (!checkpoint || checkpoint->getCheckPointClass() != CheckPointClass::Revive) return;
    // A revive point shows a pole, which is what the hero touches.
    const float h = ValueMapUtils::tryGetFloat("height", o, 0);
    // Half the object's height is taken off to reach its foot. With the centre at y 3 and a height
    // of 96 pixels, the foot is at 2 and the pole's centre at 3.5. The pole is 144 pixels or 3
    // metres high, so it stands exactly on that foot.
    const b2Vec2 at(c.x, c.y - h / (2 * TILE) + POLE_LIFT);
    engine::RefPtr<Quenda::Entity> pole = LevelEntityFactory::createCheckPole(
        engine::Vec2(at.x * TILE, at.y * TILE), engine::Size(POLE_SIZE.width, POLE_SIZE.height));
    if (!pole) return;
    addRenderNode(layer, pole.get());
    driver->adjustPosition(pole.get(), at);
}

void LevelObjects::buildTileEntities(MapLayer& layer, const char* layerName, bool eggs) {
    engine::TMXLayer* tiles = layer.getTiledMap()->getLayer(layerName);
    if (!tiles) return;
    GameDriver* driver = layer.getDriver();
    const engine::Size size = tiles->getLayerSize();
    const int columns = int(size.width), rows = int(size.height);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const uint32_t gid = tiles->getTileGIDAt(j, i);
            // A gid of 0 marks an empty cell and has no properties to look up.
            if (gid == 0) continue;
            const engine::Value properties = tiles->getTileProperties(gid);
            std::string prototype;
            if (properties.isMap()) prototype = ValueMapUtils::tryGetString("prototype", properties.asValueMap(), "");
            if (prototype.empty()) {
                if (!eggs) continue;  // a plain tile stays a tile
                prototype = "egg";
            }
            // The tile goes before the entity is made, so the two are never drawn together. If
            // creation then fails, the cell stays empty.
            tiles->removeTileAt(j, i);
            engine::RefPtr<Quenda::Entity> entity = EntityFactory::createFromPrototype(prototype);
            if (!entity) continue;
            addRenderNode(layer, entity.get());
            if (!eggs) {
                if (AnimationComponent* animation = driver->getData().getAnimation(entity.get())) {
                    // Neighbouring coins must not spin in step.
                    animation->changeAnimation("normal");
                    // The animation has to be chosen first, because the duration read here is that
                    // of the current one. With 0.8 seconds and a random value of 0.25, the coin
                    // starts 0.2 seconds in.
                    animation->setCurrentTime(animation->getCurrentDuration() * engine::random01());
                }
            }
            // Tile rows count from the top but world y from the bottom, and the half puts the
            // entity at the cell's centre. With 20 rows, row 0 gives y 19.5 and row 19 gives 0.5.
            driver->adjustPosition(entity.get(), b2Vec2(float(j) + 0.5f, float(rows - i) - 0.5f));
        }
    }
}
