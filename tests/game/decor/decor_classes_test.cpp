/*
 * Builds decorations from JSON lists and checks what each class draws, how bad data is read, and
 * how decorations are removed and the component is reused. The fixture supplies two sprite frames,
 * a temporary asset directory and an entity with a render node and a decor component; build then
 * feeds a list to that component, and tests inspect the resulting nodes through getDecor. Frames,
 * levels and the entity world are shared singletons, so they are set up before a build and
 * released after each test.
 */
#include <cmath>
#include <limits>

#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_2d.hpp"
#include "game/components/render/render_component.hpp"
#include "game/decor/decor_component.hpp"
#include "progression/level_manager.hpp"
#include "progression/world_property.hpp"
#include "tests/game/components/component_record_fixture.hpp"
#include "tests/support/encoded_asset.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using component_test::ComponentRecordTest;
using component_test::record;
using engine::RefPtr;

// A 48 x 64 render node on the running scene, so decorations' actions play as the director steps.
class DecorClassesTest : public ComponentRecordTest {
protected:
    // The temporary directory joins the search path here so that a test can write an asset later
    // and have it found. Only these two frames are registered; tests of missing frames rely on the
    // other names being absent.
    void SetUp() override {
        ComponentRecordTest::SetUp();
        engine::FileUtils::getInstance().addSearchPath(dir.path());
        auto texture = engine::Texture2D::createWithPixels(8, 8, std::vector<uint8_t>(8 * 8 * 4, 255));
        engine::SpriteFrameCache::getInstance().addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect(0, 0, 8, 8)), "t-z.png");
        engine::SpriteFrameCache::getInstance().addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect(0, 0, 8, 6)), "checkpoint-decor-babyland.png");
        node = engine::Node::create();
        node->setContentSize(engine::Size(48, 64));
        director.scene()->addChild(node);
        entity = Quenda::World::getInstance()->createEntity();
        entity->addComponent(RenderComponent::create(node));
        decor = DecorComponent::create();
        entity->addComponent(decor);
        entity->addToWorld();
    }
    // The level manager and frame cache outlive a test unless freed, and a current level or frame
    // left behind would change which flag the next test gets.
    void TearDown() override {
        LevelManager::freeInstance();
        engine::SpriteFrameCache::freeInstance();
        ComponentRecordTest::TearDown();
    }
    // Wraps a JSON array as the prototype's list. An empty instance string passes a null pointer,
    // not an empty map, and the instance map lives only for this call. Tests may call it again on
    // the same component; getDecor then finds the newly built decoration.
    void build(const std::string& list, const std::string& instance = "") {
        const DataMap init = record(R"({"list": )" + list + "}");
        const DataMap inst = instance.empty() ? DataMap() : record(instance);
        DecorComponent::initPrototype(decor.get(), init, instance.empty() ? nullptr : &inst);
    }
    // Counts the fills that are actually shown, children at z-order 1 that are visible, so it can
    // be held against the bar's own getFilledCount.
    static int filled(const CellBarDecor& bar) {
        int n = 0;
        for (const auto& child : bar.getNode()->getChildren()) n += child->getLocalZOrder() == 1 && child->isVisible();
        return n;
    }
    static engine::Color3B fillColour(const CellBarDecor& bar) {
        for (const auto& child : bar.getNode()->getChildren())
            if (child->getLocalZOrder() == 1) return child->getColor();
        // Reached when the bar has no fill; no test expects this colour, so the comparison fails
        // instead of passing by chance.
        return engine::Color3B(1, 2, 3);
    }

    testing_support::TempDir dir;
    testing_support::ManualDirector director;
    RefPtr<engine::Node> node;
    RefPtr<Quenda::Entity> entity;
    RefPtr<DecorComponent> decor;
};

TEST_F(DecorClassesTest, AProgressBarFillsTheTruncatedFractionOfItsCells) {
    build(R"([{"decor": "Progress", "maxValue": 10, "currentValue": 3, "offset": [0, 1]}])");
    auto* bar = decor->getDecor<ProgressDecor>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(decor->getDecorByClass(DecorClass::Progress), bar);
    EXPECT_EQ(bar->getCellCount(), 10);
    EXPECT_EQ(filled(*bar), 3);
    EXPECT_FLOAT_EQ(bar->getNode()->getPositionX(), 24);
    // The bar starts from the node's centre, and one unit of offset is 48: 1 * 48 + 64 / 2 = 80.
    EXPECT_FLOAT_EQ(bar->getNode()->getPositionY(), 48 + 32);
    EXPECT_EQ(bar->getNode()->getContentSize().width, 120);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        int cells;
    } cases[] = {{0.55f, 5}, {0.5f, 5},  {0.09f, 0},
                 {1, 10},    {1.5f, 10}, {inf, 10},
                 {-0.2f, 0}, {-inf, 0},  {std::numeric_limits<float>::quiet_NaN(), 0}};
    // After the build, setValue takes a fraction of the bar and not a count: 0.55 * 10 = 5.5 fills
    // 5 cells and 0.09 * 10 = 0.9 fills none. Values above 1, infinity included, fill the whole
    // bar; negative ones and NaN leave it empty.
    for (const auto& c : cases) {
        bar->setValue(c.value);
        EXPECT_EQ(filled(*bar), c.cells) << c.value;
        EXPECT_EQ(bar->getFilledCount(), c.cells) << c.value;
    }
}

TEST_F(DecorClassesTest, TheInstanceColourAndOffsetWinOverThePrototypes) {
    // The last six digits of a colour are red, green and blue, so the prototype asks for blue and
    // the instance for red. The prototype's offset would put the bar at y = 80; the instance's
    // zero offset leaves it at the centre, 32.
    build(R"([{"decor": "Progress", "maxValue": 2, "color": "0xff0000ff", "offset": [1, 1]}])",
          R"({"decor.Progress.color": "0xffff0000", "decor.Progress.offset": [0, 0]})");
    auto* bar = decor->getDecor<ProgressDecor>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(fillColour(*bar), engine::Color3B(255, 0, 0));
    EXPECT_FLOAT_EQ(bar->getNode()->getPositionY(), 32);

    build(R"([{"decor": "Progress", "maxValue": 2, "color": "0xff0000ff"}])");
    EXPECT_EQ(fillColour(*decor->getDecor<ProgressDecor>()), engine::Color3B(0, 0, 255));
    // A number is not a colour string, so it is passed over and the default applies.
    build(R"([{"decor": "Progress", "maxValue": 2, "color": 7}])");
    EXPECT_EQ(fillColour(*decor->getDecor<ProgressDecor>()), engine::Color3B(0, 255, 0)) << "green by default";
}

TEST_F(DecorClassesTest, UnknownClassesBuildNothingAndWrongTypesReadDefaults) {
    build(R"([{"decor": "Sparkles"}, {"decor": 3}, {"maxHP": 2}, "Health",
              {"decor": "Health", "maxHP": {"a": 1}, "currentHP": [2], "offset": "far"},
              {"decor": "Progress", "maxValue": 100000, "currentValue": 100000}])");
    // The unknown class, the numeric class, the entry without a class and the bare string add
    // nothing, which leaves the Health and Progress entries.
    ASSERT_EQ(decor->getContainer()->getChildren().size(), 2u);
    auto* health = decor->getDecor<HealthDecor>();
    ASSERT_NE(health, nullptr);
    // A map given as maxHP reads as 0, so the bar exists without cells, and the text given as
    // offset reads as no offset, so x stays at the centre, 24.
    EXPECT_EQ(health->getCellCount(), 0);
    EXPECT_FLOAT_EQ(health->getNode()->getPositionX(), 24);
    auto* bar = decor->getDecor<ProgressDecor>();
    ASSERT_NE(bar, nullptr);
    // The cell count from data is capped, so 100000 cannot create that many nodes, and the filled
    // count stops at the same limit.
    EXPECT_EQ(bar->getCellCount(), CellBarDecor::MAX_CELLS);
    EXPECT_EQ(bar->getFilledCount(), CellBarDecor::MAX_CELLS);

    DataMap list{{"list", DataValue("not a list")}};
    RefPtr<DecorComponent> other = DecorComponent::create();
    RefPtr<Quenda::Entity> e = Quenda::World::getInstance()->createEntity();
    e->addComponent(RenderComponent::create(engine::Node::create()));
    e->addComponent(other);
    DecorComponent::initPrototype(other.get(), list, nullptr);
    // Even when the list has the wrong type the container is made; it is just empty.
    ASSERT_NE(other->getContainer(), nullptr);
    EXPECT_TRUE(other->getContainer()->getChildren().empty());
}

TEST_F(DecorClassesTest, ZzzLettersStartOneAfterAnother) {
    build(R"([{"decor": "Zzz", "image": "t-z.png", "offset": [0, 1]}])");
    auto* zzz = decor->getDecor<ZzzDecor>();
    ASSERT_NE(zzz, nullptr);
    EXPECT_FLOAT_EQ(zzz->getNode()->getPositionX(), 44);
    EXPECT_FLOAT_EQ(zzz->getNode()->getPositionY(), 64 - 24 + 48);
    const auto& letters = zzz->getNode()->getChildren();
    ASSERT_EQ(letters.size(), 3u);
    // A letter counts as started only when it both shows and has left START, so one that is merely
    // visible at its starting point does not pass.
    auto started = [&](size_t i) {
        return letters[i]->getOpacity() > 0 && letters[i]->getPosition() != ZzzDecor::START;
    };
    // Advanced to 0.5, 1.2 and 2 s: each letter is seen before and after its start.
    const struct {
        float at;
        bool first, second, third;
    } cases[] = {{0.5f, true, false, false}, {0.7f, true, true, false}, {0.8f, true, true, true}};
    // The rows hold steps and not times since the start: 0.5, then 0.5 + 0.7 = 1.2, then 1.2 + 0.8
    // = 2 s.
    for (const auto& c : cases) {
        director.advance(c.at);
        EXPECT_EQ(started(0), c.first) << c.at;
        EXPECT_EQ(started(1), c.second) << c.at;
        EXPECT_EQ(started(2), c.third) << c.at;
    }
    for (const auto& letter : letters) EXPECT_EQ(letter->getNumberOfRunningActions(), 1u);

    // A missing letter frame is a data error and an empty node.
    log.clear();
    build(R"([{"decor": "Zzz", "image": "no-such.png"}])");
    ASSERT_NE(decor->getDecor<ZzzDecor>(), nullptr);
    EXPECT_TRUE(decor->getDecor<ZzzDecor>()->getNode()->getChildren().empty());
    EXPECT_TRUE(log.contains("no-such.png"));
}

TEST_F(DecorClassesTest, TheCheckPointFlagTakesTheCurrentLevelsWorld) {
    EXPECT_EQ(CheckPointDecor::frameName(), "checkpoint-decor-babyland.png") << "no level";
    build(R"([{"decor": "CheckPoint"}])");
    auto* flag = decor->getDecor<CheckPointDecor>();
    ASSERT_NE(flag, nullptr);
    EXPECT_FLOAT_EQ(flag->getNode()->getPositionY(), 4);
    ASSERT_EQ(flag->getNode()->getChildren().size(), 1u);
    // Half the height of the 8 x 6 frame registered in SetUp.
    EXPECT_FLOAT_EQ(flag->getNode()->getChildren()[0]->getPositionY(), 3);

    // Written before findWorld is asked for the world, through the directory that SetUp put on the
    // search path.
    testing_support::writeEncodedAsset(dir, "worlds.edt", R"({"worlds": [{"id": "steampunk", "levels": ["steam1"]}]})",
                                       "");
    LevelManager* levels = LevelManager::getInstance();
    ASSERT_NE(levels->findWorld("steampunk"), nullptr);
    levels->setCurrentLevel(levels->findWorld("steampunk")->findLevel("steam1"));
    EXPECT_EQ(CheckPointDecor::frameName(), "checkpoint-decor-steampunk.png");
    log.clear();
    build(R"([{"decor": "CheckPoint"}])");
    // The frame name follows the world, but no steampunk frame is in the cache: the decoration is
    // still made, with an empty node, and the missing name is logged.
    EXPECT_TRUE(decor->getDecor<CheckPointDecor>()->getNode()->getChildren().empty()) << "no flag for that world";
    EXPECT_TRUE(log.contains("checkpoint-decor-steampunk.png"));
}

TEST_F(DecorClassesTest, RemoveDecorTakesOnlyTheDecorationBuiltFromData) {
    build(R"([{"decor": "Frozen"}, {"decor": "Health", "maxHP": 2}])");
    // Taken before the timed block goes in, because both use the same tag and the tag alone could
    // not tell them apart afterwards.
    DecorProtocol* fromData = decor->getDecor(FrozenDecor::TAG);
    // The frozen timed effect puts its own block under the same tag.
    auto timed = engine::makeRef<FrozenDecor>(node->getContentSize());
    decor->addDecor(timed);
    ASSERT_NE(fromData, timed.get());
    DataMap frozen{{"class", DataValue("Frozen")}};
    EXPECT_TRUE(decor->runCommand("removeDecor", frozen));
    EXPECT_EQ(decor->getDecor(FrozenDecor::TAG), timed.get()) << "a timed Frozen survives";
    EXPECT_EQ(timed->getNode()->getParent(), decor->getContainer());
    // Lookup by class covers decorations built from data, so it finds nothing here although the
    // tag still leads to the timed block.
    EXPECT_EQ(decor->getDecorByClass(DecorClass::Frozen), nullptr);

    DataMap health{{"class", DataValue("Health")}};
    HealthDecor* bar = decor->getDecor<HealthDecor>();
    ASSERT_NE(bar, nullptr);
    decor->runCommand("removeDecor", health);
    EXPECT_EQ(decor->getDecor<HealthDecor>(), nullptr);
    // The one child left is the timed Frozen block.
    EXPECT_EQ(decor->getContainer()->getChildren().size(), 1u);
    // A class already removed, an unknown name and an empty name must each leave the container as
    // it is.
    for (const char* name : {"Health", "Sparkles", ""}) {
        DataMap again{{"class", DataValue(name)}};
        decor->runCommand("removeDecor", again);
    }
    EXPECT_TRUE(decor->runCommand("addDecor", DataMap()));
    EXPECT_EQ(decor->getContainer()->getChildren().size(), 1u);
}

TEST_F(DecorClassesTest, APooledComponentComesBackClean) {
    build(R"([{"decor": "Health", "maxHP": 2}])");
    RefPtr<engine::Node> container(decor->getContainer());
    entity->deleteFromWorld();
    Quenda::World::getInstance()->update(1.0f / 60);
    EXPECT_EQ(container->getParent(), nullptr);
    DecorComponent* raw = decor.get();
    // Both the test's own reference and the entity are given up before create, since a component
    // still in use could not be handed out again. The raw pointer is kept only to compare
    // addresses.
    decor = nullptr;
    entity = nullptr;
    RefPtr<DecorComponent> again = DecorComponent::create();
    ASSERT_EQ(again.get(), raw) << "taken from the pool";
    EXPECT_EQ(again->getContainer(), nullptr);
    EXPECT_EQ(again->getDecor<HealthDecor>(), nullptr);
    EXPECT_EQ(again->getDecorByClass(DecorClass::Health), nullptr);
    // Reuse clears the decorations but must keep the command handlers, or a recycled component
    // would ignore removeDecor.
    EXPECT_TRUE(again->hasCommandHandler("removeDecor"));
}

}  // namespace
