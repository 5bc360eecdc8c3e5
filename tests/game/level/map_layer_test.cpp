/*
 * Builds small levels from map text held in the tests and checks the outcome in the Box2D world,
 * the tile layers and the scene nodes. A test composes a map with tmx and csv, passes it to build,
 * and then reads the fixture's layer, driver and complaints. Maps use pixels with y running down,
 * bodies use metres with y running up, at 48 pixels to the metre, so a map of 20 by 10 cells is 20
 * m by 10 m. Further tests cover builds that must fail, the random background fill, and a new
 * level replacing a live one.
 */
#include "game/level/map_layer.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_fixture.h>

#include "data/data_enums.hpp"
#include "engine/render/recording_renderer.hpp"
#include "engine/tiled/tmx_layer.hpp"
#include "game/components/render/render_component.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace {

using level_test::csv;
using level_test::LevelFixture;
using level_test::tmx;

int tagOf(PhysicsTag t) { return static_cast<int>(t); }

// Static bodies whose fixtures carry the tag, by centre.
std::vector<b2Body*> bodiesTagged(GameDriver* driver, int tag) {
    std::vector<b2Body*> out;
    for (b2Body* b = driver->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
        b2Fixture* f = b->GetFixtureList();
        // The first fixture decides for the whole body. Box2D puts new fixtures at the head of the
        // list, so that is the one created last.
        if (f && getFixtureTag(f) == tag && b->GetType() == b2_staticBody) out.push_back(b);
    }
    return out;
}

// Joins the bounds of all fixtures and all their children, because a chain has one child per edge
// and child 0 alone would cover a single edge. The body needs at least one fixture, since the
// first one seeds the box. The thin margin Box2D keeps around polygons is the same on opposite
// sides, so it does not shift the centre.
b2Vec2 boxCentre(b2Body* body) {
    b2AABB box = body->GetFixtureList()->GetAABB(0);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
    }
    return box.GetCenter();
}

// In a map 10 rows (480 pixels) high, the box spans x 0 to 10 m and y 0 to 1 m, and the other two
// shapes have their origins 480 - 288 = 192 pixels, or 4 m, above the bottom.
const char* const PLATFORMS = R"( <objectgroup name="Platforms">
  <object id="1" x="0" y="432" width="480" height="48"/>
  <object id="2" x="480" y="288"><polygon points="0,0 96,0 96,48 0,48"/></object>
  <object id="3" x="672" y="288"><polyline points="0,0 96,-48 192,0"/></object>
 </objectgroup>
)";

TEST_F(LevelFixture, AMinimalLevelHasItsWallsTheWaterBelowAndTheHeroAtTheGivenStart) {
    ASSERT_TRUE(build(tmx(20, 10, {}, PLATFORMS)));
    GameDriver* d = driver();
    ASSERT_TRUE(d && d->getHero());
    // Walls have no tag; the zone below the map is water.
    std::vector<b2Body*> water = bodiesTagged(d, tagOf(PhysicsTag::Water));
    ASSERT_EQ(water.size(), 1u);
    // The map is 20 m wide, hence the centre at 10. Its bottom edge is y = 0, so -6 lies well
    // below anything drawn in the map.
    EXPECT_NEAR(boxCentre(water[0]).x, 10, 1e-3);
    EXPECT_NEAR(boxCentre(water[0]).y, -6, 1e-3);
    int walls = 0;
    for (b2Body* b = d->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
        // Platforms are static too, but they carry the Ground tag, so tag 0 separates the walls
        // from them and from the water.
        if (b->GetType() == b2_staticBody && getFixtureTag(b->GetFixtureList()) == 0) {
            const b2Vec2 c = boxCentre(b);
            // The wall centres lie half a metre outside the map: left at -0.5, right at 20 + 0.5,
            // top at 10 + 0.5. There is none at the bottom, where the hero can fall into the
            // water.
            const bool known = (std::abs(c.x + 0.5f) < 1e-3 && std::abs(c.y - 5) < 1e-3) ||
                               (std::abs(c.x - 20.5f) < 1e-3 && std::abs(c.y - 5) < 1e-3) ||
                               (std::abs(c.x - 10) < 1e-3 && std::abs(c.y - 10.5f) < 1e-3);
            EXPECT_TRUE(known) << c.x << ", " << c.y;
            ++walls;
        }
    }
    EXPECT_EQ(walls, 3);
    // No "character" object: the hero stands where the game scene asked.
    b2Body* hero = d->getHeroBody();
    ASSERT_TRUE(hero);
    // The body stands 24 pixels right of the start point and 30 above it: 168 / 48 = 3.5 m and 990
    // / 48 = 20.625 m.
    EXPECT_NEAR(hero->GetPosition().x, (144 + 24) / 48.0f, 1e-4);
    EXPECT_NEAR(hero->GetPosition().y, (960 + 30) / 48.0f, 1e-4);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(LevelFixture, PlatformsStandWhereTheMapDrawsThemAndAreGround) {
    ASSERT_TRUE(build(tmx(20, 10, {}, PLATFORMS)));
    std::vector<b2Body*> ground = bodiesTagged(driver(), tagOf(PhysicsTag::Ground));
    ASSERT_EQ(ground.size(), 3u);
    // The box: centred at x/48 + w/96, y/48 + h/96 (the reader's y is the bottom edge, y up).
    bool box = false, polygon = false, polyline = false;
    for (b2Body* b : ground) {
        const b2Vec2 c = boxCentre(b);
        // The box is 480 pixels wide from x = 0, so its centre is 480 / 96 = 5. It reaches from
        // 432 down to 480, the bottom of the map, so its centre is half a metre up.
        box = box || (std::abs(c.x - 5) < 1e-3 && std::abs(c.y - 0.5f) < 1e-3);
        // Tiled's y runs down from the top: the polygon hangs below (10, 4), the polyline from (14, 4).
        if (b->GetFixtureList()->GetShape()->GetType() == b2Shape::e_chain) {
            auto* chain = static_cast<b2ChainShape*>(b->GetFixtureList()->GetShape());
            // Box2D closes a loop by storing the first vertex again at the end, so equal ends mean
            // a closed outline. The polygon has to be closed and the polyline has to stay open.
            // The body's x tells them apart: 480 / 48 = 10 and 672 / 48 = 14.
            const bool closed = chain->m_vertices[0] == chain->m_vertices[chain->m_count - 1];
            if (std::abs(b->GetPosition().x - 10) < 1e-3) polygon = polygon || closed;
            if (std::abs(b->GetPosition().x - 14) < 1e-3) polyline = polyline || !closed;
        }
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            EXPECT_EQ(getFixtureTag(f), tagOf(PhysicsTag::Ground));
    }
    EXPECT_TRUE(box);
    EXPECT_TRUE(polygon);
    EXPECT_TRUE(polyline);
}

TEST_F(LevelFixture, EggAndCoinTilesBecomeEntitiesAndOtherTilesStay) {
    const std::string properties =
        R"(  <tile id="1"><properties><property name="prototype" value="coin"/></properties></tile>
)";
    // gid 1: no property (an egg in "Egg", a plain tile in "Golds"); gid 2: a coin.
    const std::string egg = csv(20, 10, {{2, 1, 1}});
    const std::string golds = csv(20, 10, {{4, 2, 2}, {5, 2, 2}, {6, 2, 1}});
    ASSERT_TRUE(build(tmx(20, 10, {{"Egg", egg}, {"Golds", golds}}, PLATFORMS, properties)));
    engine::TMXLayer* eggs = layer->getTiledMap()->getLayer("Egg");
    engine::TMXLayer* gold = layer->getTiledMap()->getLayer("Golds");
    // Gid 0 is an empty cell in Tiled. A tile that became an entity has to leave the layer, or its
    // picture would stay behind when the entity moves or is collected.
    EXPECT_EQ(eggs->getTileGIDAt(2, 1), 0u);
    EXPECT_EQ(gold->getTileGIDAt(4, 2), 0u);
    EXPECT_EQ(gold->getTileGIDAt(6, 2), 1u);  // no prototype: left as a tile
    // Entities stand at the centre of their cell, counted from the bottom.
    int coins = 0, eggEntities = 0;
    for (b2Body* b = driver()->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
        Quenda::Entity* e = BodyUserData::of(b).getEntity();
        // Walls, water and platforms are bodies without an entity, so the null check has to come
        // first.
        if (!e || e == driver()->getHero()) continue;
        const b2Vec2 p = b->GetPosition();
        // Column 4, row 2 gives x = 4 + 0.5 and y = 10 - 2 - 0.5 = 7.5. The egg in column 2, row 1
        // is found at (2.5, 8.5) in the same way.
        if (std::abs(p.y - 7.5f) < 1e-3 && (std::abs(p.x - 4.5f) < 1e-3 || std::abs(p.x - 5.5f) < 1e-3)) ++coins;
        if (std::abs(p.y - 8.5f) < 1e-3 && std::abs(p.x - 2.5f) < 1e-3) ++eggEntities;
    }
    EXPECT_EQ(coins, 2);
    EXPECT_EQ(eggEntities, 1);
}

TEST_F(LevelFixture, OverlaysMoveInFrontWithTheFirstFrontMost) {
    // Despite the name, the data holds one tile: gid 1 in the top left cell.
    const std::string empty = csv(20, 10, {{0, 0, 1}});
    ASSERT_TRUE(build(tmx(20, 10, {{"Overlay2", empty}, {"Overlay1", empty}, {"Ground", empty}}, PLATFORMS)));
    engine::Node* overlay = layer->getOverlayNode();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->getLocalZOrder(), 1000);
    engine::Node *one = nullptr, *two = nullptr;
    for (const auto& child : overlay->getChildren()) {
        auto* tiles = dynamic_cast<engine::TMXLayer*>(child.get());
        if (tiles && tiles->getLayerName() == "Overlay1") one = tiles;
        if (tiles && tiles->getLayerName() == "Overlay2") two = tiles;
    }
    ASSERT_TRUE(one && two);
    EXPECT_GT(one->getLocalZOrder(), two->getLocalZOrder());
    // An overlay is moved, not copied: afterwards the tiled map no longer finds it by name, while
    // an ordinary layer stays where it was.
    EXPECT_TRUE(layer->getTiledMap()->getLayer("Ground"));
    EXPECT_FALSE(layer->getTiledMap()->getLayer("Overlay1"));
}

TEST_F(LevelFixture, ACharacterObjectMovesTheHeroAndPlacedEntitiesStandAtTheirCentres) {
    // Object 12 names no prototype and object 13 an unknown one. The level must still be built
    // with both of them in the map.
    const std::string entities = std::string(PLATFORMS) + R"( <objectgroup name="Entities">
  <object id="10" name="character" x="96" y="336" width="48" height="48"/>
  <object id="11" name="w" x="480" y="336" width="48" height="48"><properties><property name="prototype" value="walker"/></properties></object>
  <object id="12" name="nothing" x="0" y="0" width="48" height="48"/>
  <object id="13" name="x" x="0" y="0" width="48" height="48"><properties><property name="prototype" value="no-such-thing"/></properties></object>
 </objectgroup>
)";
    ASSERT_TRUE(build(tmx(20, 10, {}, entities)));
    // The object's centre is 96 + 24 = 120 pixels, or 2.5 m, and the start lies 24 pixels left of
    // it, the same offset as for a start given by the scene. Vertically 480 - (336 + 24) = 120
    // pixels also gives 2.5 m.
    EXPECT_NEAR(layer->getHeroStart().x, 2.5f * 48 - 24, 1e-3);
    EXPECT_NEAR(driver()->getHeroBody()->GetPosition().x, 2.5f, 1e-4);
    EXPECT_NEAR(driver()->getHeroBody()->GetPosition().y, 2.5f, 1e-4);
    int walkers = 0;
    for (b2Body* b = driver()->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
        Quenda::Entity* e = BodyUserData::of(b).getEntity();
        // The walker's object has its centre at 480 + 24 = 504 pixels, which is 10.5 m.
        if (e && e != driver()->getHero() && std::abs(b->GetPosition().x - 10.5f) < 1e-3) ++walkers;
    }
    EXPECT_EQ(walkers, 1);
    EXPECT_EQ(complaintsMentioning("no-such-thing"), 1u);
}

TEST_F(LevelFixture, ALevelThatCannotBeBuiltAnswersNoneAfterOneErrorAndFreesItsDriver) {
    // Each row breaks one requirement of a level: a Platforms group, 48-pixel tiles, four
    // background layers. The last field is a word that the single error has to contain.
    struct Case {
        const char* what;
        std::string map;
        int layers;
        const char* mentions;
    } cases[] = {
        {"no Platforms", tmx(20, 10, {}, ""), 4, "Platforms"},
        {"32-pixel tiles", tmx(20, 10, {}, PLATFORMS, "", 32), 4, "48"},
        {"three background layers", tmx(20, 10, {}, PLATFORMS), 3, "layers"},
    };
    for (const Case& c : cases) {
        // Complaints pile up from build to build, so the list is emptied to count the errors of
        // this case alone.
        complaints.clear();
        writeBackground("testbg/", c.layers);
        EXPECT_FALSE(build(c.map)) << c.what;
        EXPECT_FALSE(GameDriver::hasInstance()) << c.what;
        EXPECT_EQ(complaints.size(), 1u) << c.what;
        EXPECT_EQ(complaintsMentioning(c.mentions), 1u) << c.what;
    }
    // Puts the four-layer background back, since the last case left three. The good build then
    // shows that the failures left nothing behind that blocks the next level.
    writeBackground("testbg/", 4);
    EXPECT_TRUE(build(tmx(20, 10, {}, PLATFORMS)));
}

TEST_F(LevelFixture, ParallaxLayersFillTheMapWidthAndFollowTheCameraByTheirRatio) {
    ASSERT_TRUE(build(tmx(40, 10, {}, PLATFORMS + std::string(R"( <objectgroup name="BG1">
  <object id="30" name="hill" x="100" y="200" width="64" height="32"/>
  <object id="31" name="gone" x="300" y="200" width="64" height="32"/>
 </objectgroup>
)"))));
    const auto& parallax = layer->getParallaxLayers();
    // Layer 2 is filled from x = 0 to at least the map width with whole pictures.
    float right = 0;
    for (const auto& child : parallax[2].node->getChildren())
        right = std::max(right, child->getBoundingBox().getMaxX());
    // 40 columns are 1920 pixels. The last picture may stick out by less than 300, so the fill has
    // to stop as soon as the width is covered.
    EXPECT_GE(right, 40 * 48.0f);
    EXPECT_LT(right, 40 * 48.0f + 300);
    EXPECT_EQ(parallax[1].node->getChildrenCount(), 1u);  // the missing picture is left out
    EXPECT_EQ(layer->getBackgroundColor(), engine::Color4B(0x10, 0x20, 0x30, 0xff));
    // Moving the layer left by 1000 pixels is the same as moving the camera right by 1000.
    layer->setPosition(engine::Vec2(-1000, 0));
    layer->updateParallaxLayers();
    // On screen a layer moves by its ratio of the camera's movement.
    for (int i = 0; i < 4; ++i) {
        // A parallax node's position is relative to the map layer, so the two add up to the place
        // on screen. With ratio 0.3 the screen position is -300, which means the node itself has
        // moved to +700.
        const float onScreen = layer->getPositionX() + parallax[size_t(i)].node->getPositionX();
        EXPECT_NEAR(onScreen, -1000 * (i == 0 ? 0.1f : i == 1 ? 0.3f : i == 2 ? 0.5f : 0.8f), 0.01f) << i;
    }
}

TEST_F(LevelFixture, TheSameSeedFillsTheBackgroundTheSameWay) {
    // Seeding right before the build restarts the random sequence, and dropping the layer at the
    // end lets the second run start without an earlier level, like the first. The widths serve as
    // a record of which pictures were picked, in order.
    auto picks = [this] {
        engine::Random::seed(99);
        EXPECT_TRUE(build(tmx(60, 10, {}, PLATFORMS)));
        std::vector<float> widths;
        for (const auto& child : layer->getParallaxLayers()[2].node->getChildren())
            widths.push_back(child->getContentSize().width);
        layer = nullptr;
        return widths;
    };
    const std::vector<float> first = picks();
    EXPECT_EQ(first, picks());
    // Two empty or very short lists could be equal without showing anything about the seed.
    EXPECT_GT(first.size(), 3u);
}

TEST_F(LevelFixture, ALeavingLayerFreesOnlyItsOwnDriver) {
    ASSERT_TRUE(build(tmx(20, 10, {}, PLATFORMS)));
    // These references keep the old layer and its driver alive through the second build, which
    // replaces the fixture's layer, so that their state can still be read afterwards.
    engine::RefPtr<MapLayer> old = layer;
    engine::RefPtr<GameDriver> oldDriver(old->getDriver());
    // A restart builds the next level while the old layer still exists.
    ASSERT_TRUE(build(tmx(20, 10, {}, PLATFORMS)));
    EXPECT_NE(layer->getDriver(), oldDriver.get());
    // The old driver is already shut down by the second build, before the old layer goes away.
    EXPECT_FALSE(oldDriver->isPrepared());
    // By now the single driver instance belongs to the new layer, so the release of the old layer
    // must leave it in place and prepared.
    old = nullptr;
    ASSERT_TRUE(GameDriver::hasInstance());
    EXPECT_EQ(GameDriver::getInstance(), layer->getDriver());
    EXPECT_TRUE(layer->getDriver()->isPrepared());
}

}  // namespace

namespace {

// In layer 1 the good picture has to cover the width alone; at 300 pixels it takes seven side by
// side to pass 1920. Layer 3 has nothing that can be placed, so a loop that runs until the width
// is reached would not end there. It has to give up with no children.
TEST_F(LevelFixture, PiecesThatCannotBeBuiltAreLeftOutOfTheFillWithoutEndingOrHangingIt) {
    // Layer 1 names a missing picture beside a good one; layer 3 only missing or empty pictures.
    dir.write("testbg/details.txt", R"({"layers": [{}, {"ratioX": 0.3, "group": [{"prefix": "missing", "count": 4},
        {"prefix": "wide", "count": 1}]}, {}, {"ratioX": 0.8, "group": [{"prefix": "missing", "count": 1},
        {"prefix": "wide", "count": 0}]}]})");
    ASSERT_TRUE(build(tmx(40, 10, {}, PLATFORMS)));
    const auto& parallax = layer->getParallaxLayers();
    float right = 0;
    for (const auto& child : parallax[1].node->getChildren()) {
        EXPECT_FLOAT_EQ(child->getContentSize().width, 300);  // only the good picture
        right = std::max(right, child->getBoundingBox().getMaxX());
    }
    EXPECT_GE(right, 40 * 48.0f);
    EXPECT_EQ(parallax[3].node->getChildrenCount(), 0u);
    EXPECT_GE(complaintsMentioning("cannot be loaded"), 2u);
}

}  // namespace

TEST_F(LevelFixture, CollectionTilesWithGapsBecomeEntitiesAndOverlaysDrawThemAtTheirOwnSize) {
    // An image collection as the editor saves it: ids 2 and 5 only, a 48 x 96 lamp and a coin.
    dir.write("Maps/props.tsx", R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="props" tilewidth="48" tileheight="96" tilecount="2" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="2"><image source="props/lamp.png" width="48" height="96"/></tile>
 <tile id="5">
  <properties><property name="prototype" value="coin"/></properties>
  <image source="props/coin.png" width="48" height="48"/>
 </tile>
</tileset>)");
    writePicture("Maps/props/lamp.png", 48, 96);
    writePicture("Maps/props/coin.png", 48, 48);
    // The lamp (gid 6) in the bottom row of the front overlay, the coin (gid 9) among the golds.
    std::string text =
        tmx(20, 10, {{"Overlay1", csv(20, 10, {{3, 9, 6}})}, {"Golds", csv(20, 10, {{4, 2, 9}})}}, PLATFORMS);
    // The tileset has to stand before the first layer. With firstgid 4, id 2 becomes gid 6 and id
    // 5 becomes gid 9; the ids between them have no tile.
    text.insert(text.find(" <layer"), " <tileset firstgid=\"4\" source=\"props.tsx\"/>\n");
    ASSERT_TRUE(build(text));
    EXPECT_EQ(layer->getTiledMap()->getLayer("Golds")->getTileGIDAt(4, 2), 0u);
    int coins = 0;
    for (b2Body* b = driver()->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
        Quenda::Entity* e = BodyUserData::of(b).getEntity();
        if (e && e != driver()->getHero() && (b->GetPosition() - b2Vec2(4.5f, 7.5f)).Length() < 1e-3f) ++coins;
    }
    EXPECT_EQ(coins, 1);
    engine::RecordingRenderer renderer;
    layer->getOverlayNode()->visit(renderer, engine::VisitState{});
    // One quad in total: the empty cells of the overlay draw nothing.
    ASSERT_EQ(renderer.entries().size(), 1u);
    const engine::QuadCommand& lamp = renderer.entries()[0].quad;
    EXPECT_EQ(lamp.texture, engine::TextureCache::getInstance().addImage("Maps/props/lamp.png").get());
    // Column 3 starts at 3 * 48 = 144 and the bottom row at y = 0. The lamp keeps its 96 pixels of
    // height and reaches up into the row above instead of being squeezed into its 48-pixel cell.
    EXPECT_EQ(lamp.vertices[0], engine::Vec2(144, 0));
    EXPECT_EQ(lamp.vertices[2], engine::Vec2(192, 96));
}
