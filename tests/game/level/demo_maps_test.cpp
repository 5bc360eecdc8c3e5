// The demo pack's maps built by the real level loader, and shown by the viewer.
#include <box2d/b2_body.h>

#include "engine/tiled/tmx_layer.hpp"
#include "game/level/level_viewer_scene.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace {

using level_test::LevelFixture;

// A map file and the prefix its background pictures are loaded under.
struct DemoMap {
    const char* file;
    const char* background;
};
const DemoMap MAPS[] = {{"Maps/lev1.tmx", "babyland/meadow/"},
                        {"Maps/lev2.tmx", "babyland/meadow/"},
                        {"Maps/lev3.tmx", "babyland/dusk/"},
                        {"Maps/control.tmx", "babyland/meadow/"},
                        {"Maps/park.tmx", "babyland/meadow/"},
                        {"Maps/demo-throw.tmx", "babyland/meadow/"},
                        {"Maps/encounters.tmx", "babyland/meadow/"},
                        {"Maps/demo-workshop.tmx", "babyland/meadow/"},
                        {"Maps/demo-win.tmx", "babyland/meadow/"},
                        {"Maps/demo-pit.tmx", "babyland/meadow/"},
                        {"Maps/boss-babaship.tmx", "babyland/meadow/"},
                        {"Maps/boss-tesla.tmx", "babyland/meadow/"},
                        {"Maps/demo-machines.tmx", "babyland/meadow/"}};

// Tiles of the layer that become entities: all of "Egg", those of "Golds" with a prototype.
int entityTiles(engine::TMXTiledMap& map, const char* name, bool all) {
    engine::TMXLayer* tiles = map.getLayer(name);
    // A map without this layer simply contributes no entities.
    if (!tiles) return 0;
    int n = 0;
    for (int r = 0; r < int(tiles->getLayerSize().height); ++r) {
        for (int c = 0; c < int(tiles->getLayerSize().width); ++c) {
            const uint32_t gid = tiles->getTileGIDAt(c, r);
            // Zero marks an empty cell.
            if (!gid) continue;
            const engine::Value p = tiles->getTileProperties(gid);
            // A tile without properties may not yield a map, so the type is tested before the
            // lookup.
            const bool prototype = p.isMap() && p.asValueMap().count("prototype");
            n += all || prototype;
        }
    }
    return n;
}

// Whether the placed prototype is a checkpoint of class Revive (the class it has without one).
bool isRevivePoint(const std::string& prototype, const DataMap& instance) {
    const DataMap* record = DataIndexManager::getInstance().findPrototype(prototype);
    auto checkpoint = record ? record->find("checkpoint") : DataMap::const_iterator();
    // A null record is tested first, because the iterator is then only default-constructed and
    // must not be compared or read.
    if (!record || checkpoint == record->end() || !checkpoint->second.isMap()) return false;
    // The class is taken from the placed object's "checkpoint_class" if present, then from the
    // prototype's "class", and is otherwise empty, which counts as Revive.
    auto override = instance.find("checkpoint_class");
    const DataMap& fields = checkpoint->second.asValueMap();
    auto name = fields.find("class");
    const std::string cls = override != instance.end() ? override->second.asString()
                            : name != fields.end()     ? name->second.asString()
                                                       : "";
    return cls.empty() || cls == "Revive";
}

// Entities the level made besides the hero.
int entitiesMade(GameDriver* driver) {
    // The subtracted one is the hero, which the level creates itself.
    return int(driver->getEntityWorld()->getEntityManager()->getTotalCreated()) - 1;
}

TEST_F(LevelFixture, EveryDemoMapBuildsWithoutADataErrorAndMakesAnEntityOfEveryPlacedThing) {
    for (const DemoMap& m : MAPS) {
        complaints.clear();
        // Has to be set before MapLayer::create, which builds the background for the current
        // prefix.
        MapLayer::setBackgroundPrefix(m.background);
        std::string error;
        auto map = engine::TMXTiledMap::create(m.file, &error);
        ASSERT_TRUE(map) << m.file << ": " << error;
        // Expected numbers come from the map data before the level is built from it, so they do
        // not depend on the loader's own counting.
        const int eggs = entityTiles(*map, "Egg", true), golds = entityTiles(*map, "Golds", false);
        int placed = 0;
        if (engine::TMXObjectGroup* group = map->getObjectGroup("Entities")) {
            for (const auto& o : group->getObjects()) {
                const auto& record = o.asValueMap();
                auto name = record.find("name"), prototype = record.find("prototype");
                // The object called "character" is left out of the sum, as entitiesMade leaves out
                // the hero.
                if (name != record.end() && name->second.asString() == "character") continue;
                if (prototype == record.end() || prototype->second.asString().empty()) continue;
                // A group makes one entity per member; a revive point brings its pole.
                if (const DataMap* g = DataIndexManager::getInstance().findGroup(prototype->second.asString())) {
                    // A group with three members adds three, whatever its own record says besides.
                    auto members = g->find("members");
                    placed += members != g->end() ? int(members->second.asValueVector().size()) : 0;
                    continue;
                }
                // The bool counts as 0 or 1: an ordinary prototype adds one entity, a revive point
                // two.
                placed += 1 + isRevivePoint(prototype->second.asString(), record);
            }
        }
        engine::TMXObjectGroup* movers = map->getObjectGroup("MovingPlatforms");
        const int moving = movers ? int(movers->getObjects().size()) : 0;
        layer = MapLayer::create(map, engine::Vec2(144, 960), m.file);
        ASSERT_TRUE(layer) << m.file;
        // The message, with its call to front(), is evaluated only when the check fails, that is,
        // when the list is not empty.
        EXPECT_TRUE(complaints.empty()) << m.file << ": " << complaints.front();
        // Keeps the sum below from agreeing merely because no "Golds" tile was recognised.
        EXPECT_GT(golds, 0) << m.file;
        EXPECT_EQ(entitiesMade(driver()), eggs + golds + placed + moving) << m.file;
        EXPECT_TRUE(layer->getBackgroundEffect()) << m.file;
        // Releases this level before the next map is loaded.
        layer = nullptr;
    }
}

TEST_F(LevelFixture, TheViewerPansToTheRightEndAndBackWithFarLayersSlowerThanNear) {
    MapLayer::setBackgroundPrefix("babyland/meadow/");
    auto scene = LevelViewerScene::createScene("Maps/lev1.tmx");
    ASSERT_TRUE(scene);
    director.director().replaceScene(scene);
    director.step(1);
    auto* viewer = dynamic_cast<LevelViewerScene*>(scene->getChildren().front().get());
    ASSERT_TRUE(viewer);
    MapLayer* map = viewer->getMapLayer();
    const float start = map->getPositionX();
    // A position far to the left is clamped to the lowest one allowed, where the map's right end
    // meets the edge of the view.
    const float rightEnd = map->getCamera().clampX(-1e9f);
    float lowest = start;
    bool cameBack = false;
    // The limit of 3600 steps ends the loop if the viewer never returns; cameBack then stays false
    // and the check after it fails.
    for (int i = 0; i < 60 * 60 && !cameBack; ++i) {
        const float before = map->getPositionX();
        const auto& parallax = map->getParallaxLayers();
        // Taken before the step, so that the differences below cover exactly one step.
        const float far0 = parallax[0].node->getPositionX(), near3 = parallax[3].node->getPositionX();
        director.step(1);
        const float moved = map->getPositionX() - before;
        // Looks only at steps to the left of more than one pixel, where the differences between
        // layers are large enough to compare.
        if (moved < -1) {
            // On screen the far layer moves less than the near one, both less than the map.
            const float far = moved + parallax[0].node->getPositionX() - far0;
            // The layers move with the map, so their own shift is added to the map's. If the map
            // moves by -4 while the far layer shifts by 3 and the near one by 1, they move -1 and
            // -3 on screen, and -1 > -3 > -4 holds.
            const float nearer = moved + parallax[3].node->getPositionX() - near3;
            EXPECT_GT(far, nearer);
            EXPECT_GT(nearer, moved);
        }
        lowest = std::min(lowest, map->getPositionX());
        // lowest remembers that the right end was reached, to within half a pixel, so both
        // conditions can be met only on the way back, when the map is again within a pixel of its
        // start.
        cameBack = lowest <= rightEnd + 0.5f && map->getPositionX() > start - 1;
    }
    EXPECT_NEAR(lowest, rightEnd, 0.5f);
    EXPECT_TRUE(cameBack);
    EXPECT_FALSE(map->getDriver()->isStarted());  // a viewer plays nothing
}

}  // namespace
