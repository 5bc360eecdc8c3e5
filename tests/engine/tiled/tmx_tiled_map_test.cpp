/*
 * Builds tile maps from files and inline XML, then checks the tiles and properties they answer
 * with, their objects, and the draw commands or pixels they give when visited. Many tests install
 * a loader before creating the map, which hands out one-pixel textures and may note the names
 * asked for; where pixels matter, pictures are written to a temporary folder and read back. Input
 * that cannot be used has to give a null map and a reason. Cells are addressed by column and row
 * from the top-left, while positions count up from the map's bottom-left.
 */
#include "engine/tiled/tmx_tiled_map.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/render/recording_renderer.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/render_probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;

namespace {

// Loaders set by the tests capture local variables by reference, so TearDown drops the loader
// before a later test could call it. It also frees the singletons that hold search paths and
// textures.
class TMXTiledMapTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance().addSearchPath(std::string(PLATFORMER_SOURCE_DIR) + "/tests/engine/tiled/");
    }
    void TearDown() override {
        TMXTiledMap::setTextureLoader(nullptr);
        TextureCache::freeInstance();
        FileUtils::freeInstance();
    }
};

// A 10 x 5 map of 48-pixel tiles: 240 pixels high.
std::string mapWith(const std::string& body) {
    // Heights flip against 5 x 48 = 240, the figure the object tests subtract from. The 96 x 96
    // picture gives two rows of two tiles, gids 1 to 4.
    return R"(<map orientation="orthogonal" width="10" height="5" tilewidth="48" tileheight="48">
 <tileset firstgid="1" name="t" tilewidth="48" tileheight="48" tilecount="4" columns="2">
  <image source="t.png" width="96" height="96"/>
 </tileset>)" +
           body + "</map>";
}

// Row by row from the top, four to a row, with 0 for an empty cell. Flip bits are not included:
// the 4 at index 5 is column 1, row 1, and the 7 at index 10 is column 2, row 2, and both of these
// cells are flipped.
const std::vector<uint32_t> EXPECTED_GIDS = {1, 2, 0, 3, 0, 4, 5, 0, 6, 0, 7, 8};

}  // namespace

TEST_F(TMXTiledMapTest, EveryEncodingGivesTheSameTilesAndProperties) {
    for (const char* file : {"maps/xml.tmx", "maps/csv.tmx", "maps/base64.tmx", "maps/zlib.tmx", "maps/gzip.tmx"}) {
        SCOPED_TRACE(file);
        std::string error;
        auto map = TMXTiledMap::create(file, &error);
        ASSERT_TRUE(map) << error;
        EXPECT_EQ(map->getMapSize(), Size(4, 3));
        EXPECT_EQ(map->getTileSize(), Size(48, 48));
        EXPECT_EQ(map->getContentSize(), Size(192, 144));
        // Properties stay strings, so inline JSON keeps its "@" prefix.
        EXPECT_EQ(map->getProperty("time"), Value("120"));
        EXPECT_EQ(map->getProperty("spawn").asString(), "@{\"a\":1}");
        TMXLayer* layer = map->getLayer("Ground");
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->getLayerSize(), Size(4, 3));
        std::vector<uint32_t> gids;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) gids.push_back(layer->getTileGIDAt(col, row));
        EXPECT_EQ(gids, EXPECTED_GIDS);
        EXPECT_EQ(layer->getTileFlagsAt(1, 1), TMX_FLIPPED_HORIZONTALLY);
        EXPECT_EQ(layer->getTileFlagsAt(2, 2), TMX_FLIPPED_VERTICALLY);
        // Column 4 is just past the last one. Outside the layer the answer is 0, the same as for
        // an empty cell.
        EXPECT_EQ(layer->getTileGIDAt(4, 0), 0u);
        EXPECT_EQ(layer->getTileGIDAt(-1, 0), 0u);
        EXPECT_EQ(map->getPropertiesForGID(4).asValueMap().at("prototype"), Value("coin"));
        // A property written with an empty value is still present, unlike tile 1, which has no
        // properties at all and answers with a null value.
        EXPECT_EQ(map->getPropertiesForGID(7).asValueMap().at("prototype"), Value(""));
        EXPECT_EQ(map->getPropertiesForGID(7).asValueMap().at("note"), Value("line one\nline two"));
        EXPECT_TRUE(map->getPropertiesForGID(1).isNull());
    }
}

TEST_F(TMXTiledMapTest, ObjectsUseBottomLeftCoordinatesWithPointsAsWritten) {
    auto map = TMXTiledMap::createWithXML(mapWith(R"(
 <objectgroup name="Platforms">
  <properties><property name="kind" value="ground"/></properties>
  <object id="3" name="box" type="Wall" x="48" y="96" width="96" height="48">
   <properties><property name="prototype" value="stone"/><property name="speed" type="float" value="1.5"/></properties>
  </object>
  <object id="4" name="slope" class="Ramp" x="10" y="20"><polygon points="0,0 48,0 48,-24.5"/></object>
  <object id="5" x="0" y="240"><polyline points="0,0 96,-48"/></object>
  <object id="6" name="coin" gid="2" x="96" y="240" width="48" height="48"/>
 </objectgroup>)"),
                                          "");
    ASSERT_TRUE(map);
    TMXObjectGroup* group = map->getObjectGroup("Platforms");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->getProperty("kind"), Value("ground"));
    const ValueVector& objects = group->getObjects();
    ASSERT_EQ(objects.size(), 4u);

    const ValueMap& box = objects[0].asValueMap();
    EXPECT_EQ(box.at("id").asInt(), 3);
    EXPECT_EQ(box.at("name").asString(), "box");
    EXPECT_EQ(box.at("type").asString(), "Wall");
    EXPECT_FLOAT_EQ(box.at("x").asFloat(), 48);
    // The file gives the top edge counted down from the map's top, so the bottom-left corner is at
    // 240 - 96 - 48 = 96.
    EXPECT_FLOAT_EQ(box.at("y").asFloat(), 240 - 96 - 48);
    EXPECT_FLOAT_EQ(box.at("width").asFloat(), 96);
    EXPECT_FLOAT_EQ(box.at("height").asFloat(), 48);
    EXPECT_EQ(box.at("prototype"), Value("stone"));
    // The declared float type is not applied; the text is kept.
    EXPECT_EQ(box.at("speed"), Value("1.5"));
    EXPECT_EQ(box.count("points"), 0u);

    const ValueMap& slope = objects[1].asValueMap();
    // The `class` attribute ends up under the same "type" key that `type` fills for the box.
    EXPECT_EQ(slope.at("type").asString(), "Ramp");
    EXPECT_FLOAT_EQ(slope.at("y").asFloat(), 220);
    const ValueVector& pts = slope.at("points").asValueVector();
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_FLOAT_EQ(pts[2].asValueMap().at("x").asFloat(), 48);
    // Points are offsets from the object and keep the file's downward y. Here -24.5 still means
    // up, so a reader has to negate it before adding it to the bottom-up position.
    EXPECT_FLOAT_EQ(pts[2].asValueMap().at("y").asFloat(), -24.5f);

    const ValueMap& line = objects[2].asValueMap();
    EXPECT_FLOAT_EQ(line.at("y").asFloat(), 0);
    ASSERT_EQ(line.at("polylinePoints").asValueVector().size(), 2u);
    EXPECT_FLOAT_EQ(line.at("polylinePoints").asValueVector()[1].asValueMap().at("y").asFloat(), -48);

    // Tile objects are written by their bottom-left corner already.
    const ValueMap& coin = objects[3].asValueMap();
    // 240 - 240 = 0, with no height taken off; treating it as a box would give -48.
    EXPECT_FLOAT_EQ(coin.at("y").asFloat(), 0);
    EXPECT_EQ(coin.at("gid").asInt(), 2);

    EXPECT_EQ(group->getObject("slope").at("id").asInt(), 4);
    // An unknown object gives an empty map, an unknown group a null pointer.
    EXPECT_TRUE(group->getObject("nothing").empty());
    EXPECT_FALSE(map->getObjectGroup("Water"));
}

TEST_F(TMXTiledMapTest, LayersInsideGroupsAreFoundByNameWithTheGroupsOffsets) {
    auto texture = Texture2D::createWithPixels(1, 1, {255, 255, 255, 255});
    TMXTiledMap::setTextureLoader([&](const std::string&) { return texture; });
    // Fifty values for a 10 x 5 layer: one tile in the top-left corner and the rest empty, so each
    // layer can add one draw command at most.
    std::string tiles = "1";
    for (int i = 1; i < 50; ++i) tiles += ",0";
    auto map = TMXTiledMap::createWithXML(mapWith(R"(
 <group name="front" offsetx="10" offsety="4" opacity="0.5">
  <layer name="Overlay1" width="10" height="5" opacity="0.5"><data encoding="csv">)" +
                                                  tiles + R"(</data></layer>
  <group name="inner" offsetx="2" visible="0">
   <objectgroup name="Entities" offsety="-8"><object id="1" name="character" x="48" y="96" width="48" height="48"/></objectgroup>
   <layer name="Hidden" width="10" height="5"><data encoding="csv">)" +
                                                  tiles + R"(</data></layer>
  </group>
 </group>)"),
                                          "");
    ASSERT_TRUE(map);
    TMXLayer* overlay = map->getLayer("Overlay1");
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->getPosition(), Vec2(10, -4));
    EXPECT_EQ(overlay->getTileGIDAt(0, 0), 1u);
    ASSERT_TRUE(map->getLayer("Hidden"));
    // The layer itself does not say that it is hidden; that comes from the "inner" group around
    // it. It leaves the overlay's tile as the only command drawn below.
    EXPECT_FALSE(map->getLayer("Hidden")->isVisible());
    RecordingRenderer renderer;
    map->visit(renderer, VisitState{});
    ASSERT_EQ(renderer.entries().size(), 1u);
    // Group and layer opacity multiply: 0.5 x 0.5 x 255 is 63.75.
    EXPECT_NEAR(renderer.entries()[0].quad.color.a, 64, 1);
    const ValueMap& hero = map->getObjectGroup("Entities")->getObject("character");
    EXPECT_FLOAT_EQ(hero.at("x").asFloat(), 48 + 10 + 2);
    // The box's bottom edge would be at 96. The outer group's offset of 4 lowers it to 92, and the
    // object group's own -8 raises it to 100.
    EXPECT_FLOAT_EQ(hero.at("y").asFloat(), 240 - 96 - 48 - 4 + 8);
}

TEST_F(TMXTiledMapTest, BadMapsReportAnErrorAndBuildNothing) {
    const std::string tileset =
        R"(<tileset firstgid="1" name="t" tilewidth="48" tileheight="48" tilecount="4" columns="2"><image source="t.png"/></tileset>)";
    // Wraps a layer in a sound 2 x 2 map, so only the attributes and data passed in can be at
    // fault.
    auto layer = [&](const std::string& attrs, const std::string& data) {
        return R"(<map width="2" height="2" tilewidth="48" tileheight="48">)" + tileset + R"(<layer name="L" )" +
               attrs + ">" + data + "</layer></map>";
    };
    // Each entry names words its error has to hold. Names that climb are refused because the base
    // folder is empty and leaves nothing to climb from. In the collection case gid 2 means tile id
    // 1, which that tileset skips. In the last case -3e38 fits a float on its own, but offset and
    // position together reach 6e38 in size, past the largest float of about 3.4e38.
    struct Case {
        const char* what;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"zero map size", R"(<map width="0" height="2" tilewidth="48" tileheight="48"/>)", "positive"},
        {"negative tile size", R"(<map width="2" height="2" tilewidth="-48" tileheight="48"/>)", "positive"},
        {"absurd size", R"(<map width="100000" height="100000" tilewidth="48" tileheight="48"/>)", "too large"},
        {"malformed XML", "<map width=\"2\"", "malformed"},
        {"not a map", "<tileset/>", "<map>"},
        {"short CSV", layer(R"(width="2" height="2")", R"(<data encoding="csv">1,2,3</data>)"), "width x height"},
        {"long CSV", layer(R"(width="2" height="2")", R"(<data encoding="csv">1,2,3,4,1</data>)"), "width x height"},
        {"short base64", layer(R"(width="2" height="2")", R"(<data encoding="base64">AQAAAA==</data>)"),
         "width x height"},
        {"zero layer size", layer(R"(width="0" height="2")", R"(<data encoding="csv"></data>)"), "positive"},
        {"gid beyond tilesets", layer(R"(width="2" height="2")", R"(<data encoding="csv">1,2,3,5</data>)"), "beyond"},
        {"unknown encoding", layer(R"(width="2" height="2")", R"(<data encoding="hex">00</data>)"), "encoding"},
        {"zstd", layer(R"(width="2" height="2")", R"(<data encoding="base64" compression="zstd">KLUv/Q==</data>)"),
         "zstd"},
        {"corrupt zlib", layer(R"(width="2" height="2")", R"(<data encoding="base64" compression="zlib">AAAA</data>)"),
         "corrupt"},
        {"missing tileset file",
         R"(<map width="2" height="2" tilewidth="48" tileheight="48"><tileset firstgid="1" source="maps/none.tsx"/></map>)",
         "not found"},
        {"escaping tileset name",
         R"(<map width="2" height="2" tilewidth="48" tileheight="48"><tileset firstgid="1" source="../maps/tiles.tsx"/></map>)",
         "refused"},
        {"absolute image name",
         R"(<map width="2" height="2" tilewidth="48" tileheight="48"><tileset firstgid="1" tilewidth="4" tileheight="4"><image source="/etc/x.png"/></tileset></map>)",
         "refused"},
        {"infinite map", R"(<map width="2" height="2" tilewidth="48" tileheight="48" infinite="1"/>)", "infinite"},
        {"missing template",
         R"(<map width="2" height="2" tilewidth="48" tileheight="48"><objectgroup name="O"><object template="maps/templates/none.tx"/></objectgroup></map>)",
         "not found"},
        {"escaping template name",
         R"(<map width="2" height="2" tilewidth="48" tileheight="48"><objectgroup name="O"><object template="../maps/templates/pond.tx"/></objectgroup></map>)",
         "refused"},
        {"template that is not one",
         R"(<map width="2" height="2" tilewidth="48" tileheight="48"><objectgroup name="O"><object template="maps/tiles.tsx"/></objectgroup></map>)",
         "not a template"},
        {"template tileset the map lacks",
         R"(<map width="2" height="2" tilewidth="48" tileheight="48"><objectgroup name="O"><object template="maps/templates/crate.tx"/></objectgroup></map>)",
         "does not list"},
        {"gid in a collection's gap",
         R"(<map width="1" height="1" tilewidth="48" tileheight="48"><tileset firstgid="1" source="maps/collection.tsx"/><layer name="L" width="1" height="1"><data encoding="csv">2</data></layer></map>)",
         "beyond"},
        {"object beyond floats",
         R"(<map width="2" height="2" tilewidth="48" tileheight="48"><objectgroup name="O" offsety="-3e38"><object y="-3e38"/></objectgroup></map>)",
         "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::LogCapture log;
        std::string error;
        EXPECT_FALSE(TMXTiledMap::createWithXML(c.xml, "", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // One failure gives one log line, so an inner step and the outer call must not both report
        // it.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    testing_support::LogCapture log;
    EXPECT_FALSE(TMXTiledMap::create("maps/zstd.tmx"));
    EXPECT_TRUE(log.contains("maps/zstd.tmx"));
    EXPECT_FALSE(TMXTiledMap::create("maps/nothing.tmx"));
}

TEST_F(TMXTiledMapTest, NamesMayClimbToASiblingFolderButNotOutOfTheTree) {
    const char* xml = R"(<map width="1" height="1" tilewidth="48" tileheight="48">
 <tileset firstgid="1" source="../maps/./tiles.tsx"/></map>)";
    std::string error;
    auto map = TMXTiledMap::createWithXML(xml, "levels/", &error);
    ASSERT_TRUE(map) << error;
    // From "levels/" the tileset's name becomes "maps/tiles.tsx", once the ".." has used up one
    // folder and the "." is dropped. The image is then looked up beside the tileset, not beside
    // the map.
    EXPECT_EQ(map->getMapInfo().tilesets[0]->imageSource, "maps/tiles.png");
    testing_support::LogCapture log;
    // The same text with an empty base has no folder to climb from, so its ".." leads out of the
    // tree.
    EXPECT_FALSE(TMXTiledMap::createWithXML(xml, "", &error));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
}

TEST_F(TMXTiledMapTest, LayersDrawTheirTilesAndSurviveRemovalAndMoving) {
    std::vector<std::string> loaded;
    auto texture = Texture2D::createWithPixels(1, 1, {255, 255, 255, 255});
    TMXTiledMap::setTextureLoader([&](const std::string& name) {
        loaded.push_back(name);
        return texture;
    });
    auto map = TMXTiledMap::create("maps/csv.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(loaded, std::vector<std::string>{"maps/tiles.png"});

    RecordingRenderer renderer;
    map->visit(renderer, VisitState{});
    // Twelve cells less the four empty ones, which draw nothing.
    ASSERT_EQ(renderer.entries().size(), 8u);
    const QuadCommand& first = renderer.entries()[0].quad;
    EXPECT_EQ(first.texture, texture.get());
    // The top row sits at the top of the map; margin 1 and spacing 2 in the tileset image.
    EXPECT_EQ(first.vertices[0], Vec2(0, 96));
    EXPECT_EQ(first.vertices[2], Vec2(48, 144));
    EXPECT_EQ(first.textureRect, Rect(1, 1, 48, 48));
    // The next tile starts at 1 + 48 + 2 = 51.
    EXPECT_EQ(renderer.entries()[1].quad.textureRect, Rect(51, 1, 48, 48));
    // gid 4 at (1, 1) is flipped horizontally: the texture's left edge lands on the cell's right edge.
    EXPECT_EQ(renderer.entries()[3].quad.vertices[0], Vec2(96, 48));
    // The cell spans 48 to 96 both ways. Corner 0 has taken the right side and corner 2 the left,
    // while their heights stay as they would be unflipped.
    EXPECT_EQ(renderer.entries()[3].quad.vertices[2], Vec2(48, 96));

    TMXLayer* layer = map->getLayer("Ground");
    // Fractions fall to the cell that contains them, here column 1, row 0.
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1.5f, 0.25f)), 2u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(std::nanf(""), 0)), 0u);
    // Rounding towards zero would put -0.5 in column 0, whose tile is 1, so a negative fraction
    // has to count as outside.
    EXPECT_EQ(layer->getTileGIDAt(Vec2(-0.5f, 0)), 0u);
    // A column far past what an int can hold has to be ignored. The seven tiles drawn at the end
    // show that only (0, 0) was removed.
    layer->removeTileAt(Vec2(1e30f, 0));
    layer->removeTileAt(0, 0);
    EXPECT_EQ(layer->getTileGIDAt(0, 0), 0u);
    // Keeps the layer alive after its parent lets go of it; without this reference the removal
    // could destroy it before it is added elsewhere.
    RefPtr<TMXLayer> keep(layer);
    auto overlay = Node::create();
    overlay->setPosition(10, 0);
    layer->removeFromParentAndCleanup(false);
    overlay->addChild(keep, 3);
    EXPECT_FALSE(map->getLayer("Ground"));
    // With the map gone, the layer has to draw from what it holds itself.
    map.reset();
    renderer.clear();
    overlay->visit(renderer, VisitState{});
    ASSERT_EQ(renderer.entries().size(), 7u);
    // Cell (0, 0) is empty now, so the first quad is the tile in column 1: 48 plus the new
    // parent's 10.
    EXPECT_EQ(renderer.entries()[0].quad.vertices[0], Vec2(10 + 48, 96));
}

TEST_F(TMXTiledMapTest, EachGidDrawsFromItsOwnTileset) {
    std::map<std::string, RefPtr<Texture2D>> textures;
    TMXTiledMap::setTextureLoader([&](const std::string& name) {
        // Gives each name its own texture and keeps it, so that quads can be matched to names by
        // pointer.
        return textures[name] = Texture2D::createWithPixels(1, 1, {255, 255, 255, 255});
    });
    // Written out of order: the second tileset comes first in the file.
    auto map = TMXTiledMap::createWithXML(R"(<map width="3" height="1" tilewidth="48" tileheight="48">
 <tileset firstgid="5" name="b" tilewidth="48" tileheight="48" tilecount="2" columns="1"><image source="b.png"/>
  <tile id="1"><properties><property name="prototype" value="egg"/></properties></tile></tileset>
 <tileset firstgid="1" name="a" tilewidth="48" tileheight="48" tilecount="4" columns="2"><image source="a.png"/></tileset>
 <layer name="L" width="3" height="1"><data encoding="csv">2,6,5</data></layer></map>)",
                                          "Maps/");
    ASSERT_TRUE(map);
    ASSERT_EQ(textures.size(), 2u);
    RecordingRenderer renderer;
    map->visit(renderer, VisitState{});
    ASSERT_EQ(renderer.entries().size(), 3u);
    EXPECT_EQ(renderer.entries()[0].quad.texture, textures["Maps/a.png"].get());
    // Gid 2 less the first gid 1 is tile 1, in the second column.
    EXPECT_EQ(renderer.entries()[0].quad.textureRect, Rect(48, 0, 48, 48));
    EXPECT_EQ(renderer.entries()[1].quad.texture, textures["Maps/b.png"].get());
    // Gid 6 less the first gid 5 is tile 1 again, but this tileset has a single column, so the
    // tile lies in the second row. Its "egg" property is found below through the same gid.
    EXPECT_EQ(renderer.entries()[1].quad.textureRect, Rect(0, 48, 48, 48));
    EXPECT_EQ(renderer.entries()[2].quad.textureRect, Rect(0, 0, 48, 48));
    EXPECT_EQ(map->getLayer("L")->getTileProperties(6).asValueMap().at("prototype"), Value("egg"));
    EXPECT_TRUE(map->getPropertiesForGID(2).isNull());
    // A gid past the second tileset names no tile.
    std::string error;
    // Two tiles from gid 5 end at 6, so 7 is one too many.
    EXPECT_FALSE(TMXTiledMap::createWithXML(R"(<map width="1" height="1" tilewidth="48" tileheight="48">
 <tileset firstgid="5" name="b" tilewidth="48" tileheight="48" tilecount="2" columns="1"><image source="b.png"/></tileset>
 <layer name="L" width="1" height="1"><data encoding="csv">7</data></layer></map>)",
                                            "", &error));
    EXPECT_NE(error.find("beyond"), std::string::npos) << error;
}

TEST_F(TMXTiledMapTest, FlipBitsPlaceTheTextureCorners) {
    auto texture = Texture2D::createWithPixels(1, 1, {255, 255, 255, 255});
    TMXTiledMap::setTextureLoader([&](const std::string&) { return texture; });
    const Vec2 BL(0, 0), BR(48, 0), TR(48, 48), TL(0, 48);
    // Positions are listed by texture corner, not by place on the map. The diagonal flip applies
    // first: it takes the texture's bottom-left to the top-right, and the horizontal flip then
    // mirrors that to the top-left, which is the first entry of the last row.
    struct Case {
        uint32_t flags;
        Vec2 corners[4];  // where the texture's bottom-left, bottom-right, top-right, top-left land
    } cases[] = {
        {0, {BL, BR, TR, TL}},
        {TMX_FLIPPED_HORIZONTALLY, {BR, BL, TL, TR}},
        {TMX_FLIPPED_VERTICALLY, {TL, TR, BR, BL}},
        {TMX_FLIPPED_DIAGONALLY, {TR, BR, BL, TL}},
        // The editor's 90-degree clockwise turn.
        {TMX_FLIPPED_DIAGONALLY | TMX_FLIPPED_HORIZONTALLY, {TL, BL, BR, TR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The flags travel in the high bits of the gid itself. Both operands are unsigned, so the
        // text is a positive number.
        std::string xml = R"(<map width="1" height="1" tilewidth="48" tileheight="48">
 <tileset firstgid="1" name="t" tilewidth="48" tileheight="48" tilecount="1" columns="1"><image source="t.png"/></tileset>
 <layer name="L" width="1" height="1"><data encoding="csv">)" +
                          std::to_string(1u | c.flags) + "</data></layer></map>";
        auto map = TMXTiledMap::createWithXML(xml, "");
        ASSERT_TRUE(map);
        EXPECT_EQ(map->getLayer("L")->getTileFlagsAt(0, 0), c.flags);
        RecordingRenderer renderer;
        map->visit(renderer, VisitState{});
        ASSERT_EQ(renderer.entries().size(), 1u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(renderer.entries()[0].quad.vertices[i], c.corners[i]) << i;
    }
}

TEST_F(TMXTiledMapTest, DrawsTilesFromTheTilesetPicture) {
    using namespace testing_support;
    // This test installs no loader, so the picture is written out and loaded as a real file. The
    // folder has to be on the search path before the map is created.
    TempDir dir;
    auto picture = quadrantTexture(16, 16);
    ASSERT_TRUE(Image::createWithPixels(16, 16, picture->getPixels())->saveToFile(dir.file("q.png")));
    // Tile 1 upright, then turned 90 degrees clockwise (diagonal and horizontal flips), on a 2 x 1 map.
    dir.write("m.tmx", R"(<map width="2" height="1" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="q" tilewidth="16" tileheight="16" tilecount="1" columns="1"><image source="q.png"/></tileset>
 <layer name="L" width="2" height="1"><data encoding="csv">1,2684354561</data></layer></map>)");
    FileUtils::getInstance().addSearchPath(dir.path());
    auto map = TMXTiledMap::create("m.tmx");
    ASSERT_TRUE(map);
    auto renderer = renderTree(*map, 32, 16);
    ASSERT_TRUE(renderer);
    auto image = renderer->readPixels();
    keepForInspection(*image, "tmx_tiles");
    const Color4B RED = Color4B::RED, GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255), WHITE = Color4B::WHITE;
    // Each probe lies in the middle of an 8 x 8 quadrant, with y counted up from the image's
    // bottom and the second tile 16 further right. The clockwise turn takes red from the top-left,
    // (4, 12), to the top-right, (28, 12), and blue from the bottom-left to the top-left.
    struct Probe {
        int x, y;
        Color4B color;
    } probes[] = {
        {4, 12, RED},   {12, 12, GREEN}, {4, 4, BLUE},   {12, 4, WHITE},  // upright
        {20, 12, BLUE}, {28, 12, RED},   {20, 4, WHITE}, {28, 4, GREEN},  // turned clockwise
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(closeTo(pixelAt(*image, p.x, p.y), p.color))
            << p.x << "," << p.y << " is " << describe(pixelAt(*image, p.x, p.y));
}

TEST_F(TMXTiledMapTest, ImageCollectionsWithGapsDrawEachTileFromItsOwnPictureAtItsOwnSize) {
    std::map<std::string, RefPtr<Texture2D>> textures;
    TMXTiledMap::setTextureLoader([&](const std::string& name) {
        return textures[name] = Texture2D::createWithPixels(1, 1, {255, 255, 255, 255});
    });
    std::string error;
    auto map = TMXTiledMap::create("maps/collection.tmx", &error);
    ASSERT_TRUE(map) << error;
    const TMXTilesetInfo* props = map->getMapInfo().tilesetForGid(9);
    ASSERT_TRUE(props);
    EXPECT_TRUE(props->collection);
    // Counts the tiles that exist, while their gids run from 9 to 16. First gid plus count would
    // end the range at 11 and lose 12 and 16.
    EXPECT_EQ(props->tileCount, 3u);
    for (uint32_t gid : {9u, 12u, 16u}) EXPECT_EQ(map->getMapInfo().tilesetForGid(gid), props) << gid;
    // 10, 11 and 13 fall in the gaps between tiles, and 17 lies past the last one.
    for (uint32_t gid : {10u, 11u, 13u, 17u}) EXPECT_FALSE(map->getMapInfo().tilesetForGid(gid)) << gid;
    EXPECT_EQ(map->getPropertiesForGID(12).asValueMap().at("prototype"), Value("tree"));
    std::vector<std::string> loaded;
    for (const auto& [name, texture] : textures) loaded.push_back(name);
    EXPECT_EQ(loaded, (std::vector<std::string>{"maps/props/crate.png", "maps/props/strip.png", "maps/props/tree.png",
                                                "maps/tiles.png"}));

    RecordingRenderer renderer;
    map->visit(renderer, VisitState{});
    ASSERT_EQ(renderer.entries().size(), 4u);
    // Rows draw from the top and columns from the left, so the two tiles at y 48 come before the
    // two at y 0. The corners also give the drawn size: the tree is 112 - 48 = 64 wide and 96
    // high, the size of its picture and not of the 48-pixel cell.
    struct Expected {
        const char* image;
        Rect textureRect;
        Vec2 bottomLeft, topRight;
    } expected[] = {
        {"maps/tiles.png", Rect(1, 1, 48, 48), Vec2(0, 48), Vec2(48, 96)},
        // A part of its picture, standing on the cell's bottom edge.
        {"maps/props/strip.png", Rect(16, 0, 16, 32), Vec2(144, 48), Vec2(160, 80)},
        {"maps/props/crate.png", Rect(0, 0, 48, 48), Vec2(0, 0), Vec2(48, 48)},
        // Taller and wider than its cell: grows up and right from the cell's bottom-left.
        {"maps/props/tree.png", Rect(0, 0, 64, 96), Vec2(48, 0), Vec2(112, 96)},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].image);
        const QuadCommand& quad = renderer.entries()[i].quad;
        EXPECT_EQ(quad.texture, textures[expected[i].image].get());
        EXPECT_EQ(quad.textureRect, expected[i].textureRect);
        EXPECT_EQ(quad.vertices[0], expected[i].bottomLeft);
        EXPECT_EQ(quad.vertices[2], expected[i].topRight);
    }
}

TEST_F(TMXTiledMapTest, CollectionTilesShowAsTheEditorDrawsThem) {
    using namespace testing_support;
    TempDir dir;
    auto tall = quadrantTexture(16, 32);
    auto small = solidTexture(16, 16, Color4B(255, 255, 0, 255));
    ASSERT_TRUE(Image::createWithPixels(16, 32, tall->getPixels())->saveToFile(dir.file("tall.png")));
    ASSERT_TRUE(Image::createWithPixels(16, 16, small->getPixels())->saveToFile(dir.file("small.png")));
    // Ids 0 and 2 (a gap at 1); no sizes written for the pictures.
    dir.write("m.tmx", R"(<map width="2" height="2" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="c" tilewidth="16" tileheight="32" tilecount="2" columns="0">
  <grid orientation="orthogonal" width="1" height="1"/>
  <tile id="0"><image source="small.png"/></tile>
  <tile id="2"><image source="tall.png"/></tile>
 </tileset>
 <layer name="L" width="2" height="2"><data encoding="csv">0,0,1,3</data></layer></map>)");
    FileUtils::getInstance().addSearchPath(dir.path());
    std::string error;
    auto map = TMXTiledMap::create("m.tmx", &error);
    ASSERT_TRUE(map) << error;
    auto renderer = renderTree(*map, 32, 32);
    ASSERT_TRUE(renderer);
    auto image = renderer->readPixels();
    keepForInspection(*image, "tmx_collection");
    const Color4B YELLOW(255, 255, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255), BLACK = Color4B::BLACK;
    // The lower row holds gids 1 and 3, which are ids 0 and 2. The tileset declares tiles of 16 x
    // 32 but the small picture is 16 x 16, so black at (8, 24) shows it drawn at its own size and
    // not stretched. The tall tile covers x 16 to 32 and y 0 to 32, in quadrants of 8 x 16.
    struct Probe {
        int x, y;
        Color4B color;
    } probes[] = {
        {8, 8, YELLOW},
        {8, 24, BLACK},  // the small tile in its cell, nothing above it
        // The tall tile stands on its cell and reaches into the one above, upright.
        {20, 28, Color4B::RED},
        {28, 28, GREEN},
        {20, 4, BLUE},
        {28, 4, Color4B::WHITE},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(closeTo(pixelAt(*image, p.x, p.y), p.color))
            << p.x << "," << p.y << " is " << describe(pixelAt(*image, p.x, p.y));
}

TEST_F(TMXTiledMapTest, TemplatesFillObjectsUnderTheInstancesOwnValuesAndShapesAreNamed) {
    std::string error;
    auto map = TMXTiledMap::create("maps/collection.tmx", &error);
    ASSERT_TRUE(map) << error;
    TMXObjectGroup* group = map->getObjectGroup("Entities");
    ASSERT_TRUE(group);
    ASSERT_EQ(group->getObjects().size(), 7u);
    auto object = [&](size_t i) { return group->getObjects()[i].asValueMap(); };
    // A missing key reads as "(none)", which keeps it apart from a key with an empty value.
    auto text = [](const ValueMap& o, const char* key) { return o.count(key) ? o.at(key).asString() : "(none)"; };

    // The template's tile (its gid 1 in its own tileset list) is the map's gid 9; anchored as a tile.
    ValueMap crate = object(0);
    EXPECT_EQ(text(crate, "name"), "crate");
    EXPECT_EQ(text(crate, "type"), "Crate");
    EXPECT_EQ(crate.at("gid").asInt(), 9);
    EXPECT_FLOAT_EQ(crate.at("width").asFloat(), 48);
    // The map is 144 high. A tile object is placed by its bottom-left corner, so the 96 comes off
    // and the height does not.
    EXPECT_FLOAT_EQ(crate.at("y").asFloat(), 144 - 96);
    EXPECT_EQ(text(crate, "hp"), "3");
    EXPECT_EQ(text(crate, "prototype"), "crate");
    // Without a turn there is no rotation key at all, so a reader must test for the key before
    // using it.
    EXPECT_EQ(crate.count("rotation"), 0u);
    EXPECT_EQ(crate.count("shape"), 0u);

    ValueMap big = object(1);
    EXPECT_EQ(text(big, "name"), "big crate");
    EXPECT_EQ(big.at("gid").asInt(), 9);
    EXPECT_FLOAT_EQ(big.at("width").asFloat(), 96);
    EXPECT_FLOAT_EQ(big.at("y").asFloat(), 0);
    EXPECT_FLOAT_EQ(big.at("rotation").asFloat(), 90);
    // The instance's own hp of 5 stands where the plain crate has 3, while the prototype is the
    // same for both.
    EXPECT_EQ(text(big, "hp"), "5");
    EXPECT_EQ(text(big, "prototype"), "crate");

    ValueMap pond = object(2);
    EXPECT_EQ(text(pond, "shape"), "ellipse");
    EXPECT_EQ(text(pond, "type"), "Water");
    EXPECT_EQ(text(pond, "depth"), "2");
    EXPECT_FLOAT_EQ(pond.at("height").asFloat(), 48);
    // An ellipse is placed by its top-left corner like a box, so its height comes off as well,
    // leaving 72.
    EXPECT_FLOAT_EQ(pond.at("y").asFloat(), 144 - 24 - 48);
    // An instance that redraws the template's shape keeps its own.
    ValueMap reshaped = object(3);
    // The polygon replaces the ellipse altogether, while the name still comes from the template.
    EXPECT_EQ(text(reshaped, "shape"), "polygon");
    EXPECT_EQ(text(reshaped, "name"), "pond");
    EXPECT_EQ(reshaped.at("points").asValueVector().size(), 3u);

    EXPECT_EQ(text(object(4), "shape"), "point");
    EXPECT_EQ(text(object(5), "shape"), "text");
    EXPECT_EQ(text(object(5), "text"), "Jump!");
    EXPECT_EQ(object(6).count("shape"), 0u);
    // A negative turn is kept as it is and not brought into the range 0 to 360.
    EXPECT_FLOAT_EQ(object(6).at("rotation").asFloat(), -30);
}
