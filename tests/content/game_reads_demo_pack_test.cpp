// The built demo pack read by the game's own catalogues and factory, the way a level start reads it:
// every record must load without a data error, warning or failed lookup.
#include <box2d/b2_fixture.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_application.hpp"
#include "data/animation_manager.hpp"
#include "data/data_index_manager.hpp"
#include "data/image_factory.hpp"
#include "data/image_manager.hpp"
#include "data/image_property.hpp"
#include "data/sound_driver.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/plist_reader.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/component_utils.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/factory/level_context.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"
#include "quenda/world.hpp"

using namespace engine;

namespace {

// Each of these becomes a search path under the built content directory, so the tests can name
// files bare: "portal-fx.png" is found without saying which folder holds it.
const char* const FOLDERS[] = {"Character", "BG", "Misc", "Story", "UI", "Data", "Missions", "Sounds", "fonts", "fx"};

// A level that takes its records from the data index, as the game driver's does.
class PackLevel : public LevelContext {
public:
    // Entities built in a test land in the process-wide world, which is why TearDown has to clean
    // it.
    Quenda::World* getEntityWorld() override { return Quenda::World::getInstance(); }
    // Name lookups answer null and registrations are dropped, so a prototype must build without
    // finding another entity by name.
    Quenda::Entity* getEntityByName(const std::string&) override { return nullptr; }
    void registerEntityName(const std::string&, Quenda::Entity*) override {}
};

// Sets up the process-wide services that both tests read through and collects what they log. The
// caches, catalogues, particle reader and log sink outlive a single test, so whatever SetUp or a
// test body installs needs its counterpart in TearDown.
class GameReadsDemoPackTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a missing build shows up as one
    // clear message instead of a long list of failed lookups.
    void SetUp() override {
        const std::string root = std::string(PLATFORMER_BINARY_DIR) + "/content/";
        ASSERT_TRUE(std::filesystem::is_directory(root)) << "build the content target first";
        for (const char* f : FOLDERS) FileUtils::getInstance().addSearchPath(root + f);
        // Particle descriptions are property lists; the game reads them with the engine's reader.
        DataIndexManager::setParticleReader([](const std::string& file) {
            // A file that can't be read, or whose root isn't a map, becomes an empty map. The
            // particle checks below rely on this: they treat an empty description as a failure.
            PlistReader::Result r = PlistReader::readFile(file);
            return r.ok() && r.value.isMap() ? r.value.asValueMap() : DataMap();
        });
        // The sink captures this fixture, so the previous one is kept and must be put back before
        // the fixture is destroyed. Lines below WARNING are dropped.
        _previousSink = setLogSink([this](LogLevel level, std::string_view line) {
            // No fonts ship: the engine's fallback font is expected.
            if (level >= LogLevel::WARNING && line.find("font") == std::string_view::npos)
                _complaints.emplace_back(line);
        });
    }
    // The log sink goes back first, so nothing logged during the cleanup reaches _complaints. The
    // catalogues are then freed ahead of the frame, texture and file singletons they load through;
    // keep that order when adding another one.
    void TearDown() override {
        setLogSink(std::move(_previousSink));
        // The second test's level is a local of the test body and is already gone by now, so the
        // current level must not keep pointing at it.
        LevelContext::setCurrent(nullptr);
        ComponentUtils::freeInstance();
        Quenda::World::cleanInstance();
        // Undoes the registerKind call of the second test, so the next test starts without it.
        ComponentRegistry::resetRegistrations();
        ImageManager::freeInstance();
        AnimationManager::freeInstance();
        SoundDriver::freeInstance();
        DataIndexManager::freeInstance();
        // The reader was installed through a static call, so it is cleared separately from the
        // instance.
        DataIndexManager::setParticleReader(nullptr);
        GameApplication::resetProcessState();
        SpriteFrameCache::freeInstance();
        TextureCache::freeInstance();
        FileUtils::freeInstance();
    }

    // Joins the collected lines, one per row, for the message of a failed check.
    std::string complaints() const {
        std::string all;
        for (const auto& c : _complaints) all += c + "\n";
        return all;
    }

    // What the loading scene does on a switch into the given batch.
    void switchTo(const std::string& group, const std::string& from) {
        // The order matters: images are unloaded before the frames they show are removed, and the
        // new sheets are in the cache before loadImages looks up frames by name. Loading the
        // images first would report their frames as missing.
        SpriteFrameCache& frames = SpriteFrameCache::getInstance();
        ImageManager::getInstance()->unloadImages();
        // The test's first switch leaves "game" without ever having entered it, so removing the
        // frames of a sheet that this fixture did not load has to be harmless.
        for (const auto& sheet : GameApplication::getBatchList(from)) frames.removeSpriteFramesFromFile(sheet);
        for (const auto& sheet : GameApplication::getBatchList(group))
            EXPECT_TRUE(frames.addSpriteFramesWithFile(sheet)) << sheet;
        ImageManager::getInstance()->loadImages(group);
    }

    // Filled by the sink from SetUp on. Both tests check it last, so it covers everything they
    // loaded on the way.
    std::vector<std::string> _complaints;
    LogSink _previousSink;
};

}  // namespace

TEST_F(GameReadsDemoPackTest, CataloguesLoadEveryRecordAndEveryNameTheCodeAsksFor) {
    EXPECT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("mirelres.plist"));
    for (const char* f : {"mirel/circle.png", "mirel/shadow.9.png", "mirel/card-low.9.png", "mirel/card-medium.9.png",
                          "mirel/card-high.9.png"})
        EXPECT_TRUE(SpriteFrameCache::getInstance().getSpriteFrameByName(f)) << f;
    // These pictures are asked for as files of their own, not as frames of a sheet, so they go
    // through the texture cache.
    for (const char* file : {"splash-960.png", "ico-loading0.png", "portal-fx.png"})
        EXPECT_TRUE(TextureCache::getInstance().addImage(file)) << file;

    // Both switches, each image of the group with its picture.
    for (const auto& [group, from] : {std::pair{"ui", "game"}, std::pair{"game", "ui"}}) {
        // An empty list would let the loops in switchTo run zero times and pass unnoticed.
        EXPECT_FALSE(GameApplication::getBatchList(group).empty()) << group;
        switchTo(group, from);
        ImageManager* images = ImageManager::getInstance();
        // switchTo unloads before it loads, so this count belongs to the one group; images of the
        // other group can't make up the number.
        EXPECT_GE(images->size(), 5u) << group;
        for (const char* name : {"coin-icon"}) {
            ImageProperty* image = images->getImage(name);
            // Fatal because the next line dereferences the image. An animated image may have no
            // still frame, so either one counts as a picture.
            ASSERT_TRUE(image) << group << " " << name;
            EXPECT_TRUE(image->isAnimating() || image->getSpriteFrame()) << group << " " << name;
        }
        // The mission lists show monster pictures on the interface screens and in the level's dialogs.
        for (const auto& [monster, record] : DataIndexManager::getInstance().getMonsterImages()) {
            const std::string frame = record.asValueMap().at("image").asString();
            EXPECT_TRUE(SpriteFrameCache::getInstance().getSpriteFrameByName(frame)) << group << " " << monster;
        }
    }
    // In the game batch: the animated images and the named animations build their sprites.
    for (const char* name : {"coin", "shuriken", "checkpole-on"}) {
        // The pairs above end with the switch into "game", so its images are the loaded ones here.
        // Reversing the pairs would look these names up in the "ui" group.
        auto sprite = ImageManager::getInstance()->createImage(name);
        ASSERT_TRUE(sprite) << name;
        EXPECT_TRUE(sprite->getSpriteFrame()) << name;
    }
    AnimationManager* animations = AnimationManager::getInstance();
    for (const char* name : {"char-idle", "char-walk", "char-jump", "char-attack", "coin-spin", "monster-walk"}) {
        // Fatal so that a missing record is reported once here, not again by the sprite and action
        // built from it.
        ASSERT_TRUE(animations->getAnimation(name)) << name;
        auto sprite = animations->createSprite(name);
        EXPECT_TRUE(sprite && sprite->getSpriteFrame()) << name;
        EXPECT_TRUE(animations->createAction(name)) << name;
    }

    SoundDriver* sounds = SoundDriver::getInstance();
    for (const char* name : {SoundDriver::JUMP,  SoundDriver::DOUBLEJUMP, SoundDriver::SHURIKEN, SoundDriver::COIN,
                             SoundDriver::POWER, SoundDriver::DOORBUTTON, SoundDriver::PORTALIN, SoundDriver::PORTALOUT,
                             SoundDriver::STOMP, SoundDriver::DIE,        SoundDriver::MESSAGE,  SoundDriver::TADA,
                             SoundDriver::CLICK, SoundDriver::WIN,        SoundDriver::LOSE,     SoundDriver::TUKO,
                             SoundDriver::BOMB,  SoundDriver::EXPLOSION,  SoundDriver::BOSSON,   SoundDriver::BABAR1,
                             SoundDriver::BABAR2}) {
        // An unknown name gives an empty string, so the two checks tell a missing record apart
        // from a record that names a missing file.
        const std::string file = sounds->getSoundFile(name);
        EXPECT_FALSE(file.empty()) << name;
        EXPECT_TRUE(FileUtils::getInstance().isFileExist(file)) << name << " " << file;
    }
    // World music has no catalogue record to go through: the file is the world's name plus ".ogg",
    // as in "noel.ogg".
    for (const char* world : {"babyland", "steampunk", "tholo", "empire", "noel"})
        EXPECT_TRUE(FileUtils::getInstance().isFileExist(std::string(world) + ".ogg")) << world;

    DataIndexManager& index = DataIndexManager::getInstance();
    // Only positive values or a minimum count are required from here on, so the pack's balance can
    // be retuned without touching the test.
    EXPECT_GT(index.getScores("coin"), 0);
    EXPECT_GT(index.getScores("shuriken"), 0);
    EXPECT_GT(index.getScores("power"), 0);
    EXPECT_GT(index.getSaveMeTime(), 0);
    EXPECT_FALSE(index.getSaveMePrices().empty());
    EXPECT_GE(index.getGoldPacks().size(), 3u);
    EXPECT_GT(index.getFbLikeReward().amount.getValue(), 0);
    EXPECT_GT(index.getFbShareReward().amount.getValue(), 0);
    EXPECT_GT(index.getTwShareReward().amount.getValue(), 0);
    for (BulletClass c : {BulletClass::Straight, BulletClass::Upward, BulletClass::Downward, BulletClass::Bouncing,
                          BulletClass::Chasing}) {
        // The entry has to exist before it is dereferenced below, so a class without one stops the
        // test.
        auto it = index.getBulletInitVelocities().find(c);
        ASSERT_NE(it, index.getBulletInitVelocities().end()) << int(c);
        // The first impulse is a throw facing left, the second facing right.
        EXPECT_LT(it->second.withFlag.x, 0) << int(c);
        EXPECT_GT(it->second.withoutFlag.x, 0) << int(c);
    }
    for (const char* name : {"mobdying", "fxmineexplosion", "fxicyexplosion", "fxgoldexplosion", "fxvacuumexplosion"}) {
        // Empty stands for a missing record as well as for a file the reader from SetUp could not
        // turn into a map.
        const DataMap& description = index.getParticleData(name);
        EXPECT_FALSE(description.empty()) << name;
        EXPECT_TRUE(ParticleSystem::createWithDictionary(description)) << name;
    }

    auto hero = ImageFactory::createHeroSprite();
    // The hero node is returned even when its skeleton can't be loaded, just without this child,
    // so the cast result is what proves that the skeleton files were read.
    auto* skeleton = dynamic_cast<SkeletonAnimation*>(hero->getChildByName("spine"));
    ASSERT_TRUE(skeleton);
    for (const char* name :
         {"idle", "run", "jump", "jump_on_wall", "land", "land_to_wall", "slice_on_wall", "sleep", "sucked"})
        EXPECT_TRUE(skeleton->setAnimation(0, name, true)) << name;
    auto parent = Node::create();
    EXPECT_TRUE(ImageFactory::createPortalFx(parent.get(), Vec2(100, 100), PortalFace::Left));

    // Has to stay last: a lookup that succeeds but logs a warning is caught only here.
    EXPECT_TRUE(_complaints.empty()) << complaints();
}

TEST_F(GameReadsDemoPackTest, EveryPrototypeOfTheIndexBuildsWithItsBodies) {
    // The frames must be in the cache before any prototype that shows them is built.
    SpriteFrameCache::getInstance().addSpriteFramesWithFile("game.plist");
    auto physics = PhysicsWorld::create();
    // The factory call below is given no physics world, so the world has to be current, and the
    // component kind registered, before the first entity is built.
    physics->makeCurrent();
    PhysicsComponent::registerKind();
    PackLevel level;
    LevelContext::setCurrent(&level);

    // The loop further down visits only what the index holds and would not notice an absent
    // prototype, so the required names are checked here first.
    const DataMap& prototypes = DataIndexManager::getInstance().getPrototypes();
    for (const char* name : {"checkpole", "bulletexploding", "corpse", "egg", "straightbullet", "upwardbullet",
                             "downwardbullet", "bouncingbullet", "chasingbullet"})
        EXPECT_TRUE(prototypes.count(name)) << name;

    // Every prototype is built with the same placement and size. The factory gets a pointer to
    // this map, which outlives all the calls.
    const DataMap instance = {
        {"x", Value(96.0f)}, {"y", Value(96.0f)}, {"width", Value(48.0f)}, {"height", Value(96.0f)}};
    for (const auto& [name, record] : prototypes) {
        ASSERT_TRUE(record.isMap() && !record.asValueMap().empty()) << name;
        RefPtr<Quenda::Entity> entity = EntityFactory::createFromPrototype(name, &instance);
        ASSERT_TRUE(entity) << name;
        auto* component = entity->getComponent<PhysicsComponent>();
        // The record decides what to expect: a "physics" key must give a component, and its
        // absence must give none.
        const bool hasBody = record.asValueMap().count("physics") != 0;
        ASSERT_EQ(component != nullptr, hasBody) << name;
        if (!hasBody) continue;
        b2Body* body = component->getBody();
        ASSERT_TRUE(body) << name;
        // Fatal because the bullet checks below dereference the first fixture.
        ASSERT_TRUE(body->GetFixtureList()) << name;
        // Bullets hit platforms, monsters and pickups (mines), never the hero.
        if (name.find("bullet") != std::string::npos && name != "bulletexploding") {
            // Only the head of the fixture list is examined, which in Box2D is the fixture added
            // last.
            const b2Filter& f = body->GetFixtureList()->GetFilterData();
            EXPECT_EQ(f.categoryBits, 16) << name;
            // The mask is 13, which lacks the bullets' own category 16. Since 13 & 16 is 0, two
            // bullets pass through each other unless a shared non-zero group index overrides the
            // filter.
            EXPECT_EQ(f.maskBits, 1 | 4 | 8) << name;
            EXPECT_EQ(body->GetType(), b2_dynamicBody) << name;
            // Thrown with its class's impulse, a shuriken flies at a speed the eye can follow; bombs are
            // dropped, not thrown, and have none.
            const DataMap& init = record.asValueMap().at("init").asValueMap();
            const std::string cls = init.at("bullet").asValueMap().at("class").asString();
            const auto& impulses = DataIndexManager::getInstance().getBulletInitVelocities();
            // For the dropped classes this may be the end iterator, so it must not be dereferenced
            // before the skip and the assertion that follow.
            auto it = impulses.find(DataIndexManager::getInstance().getClass<BulletClass>(cls));
            if (cls == "Ice" || cls == "Gold" || cls == "Vacuum") continue;
            ASSERT_NE(it, impulses.end()) << name;
            // The velocity changes at once by impulse divided by mass, without a step. An impulse
            // of 2 on a mass of 0.2 gives 10, inside the 5 to 25 range. A record's size or density
            // can therefore fail the test just as the index's impulse can.
            body->ApplyLinearImpulseToCenter(b2Vec2(it->second.withoutFlag.x, it->second.withoutFlag.y), true);
            const float speed = body->GetLinearVelocity().Length();
            EXPECT_GT(speed, 5.0f) << name;
            EXPECT_LT(speed, 25.0f) << name;
            EXPECT_GT(body->GetLinearVelocity().x, 0) << name;
        }
    }
    // Sixty steps of 1/60 make one simulated second. Deferred actions run between steps because
    // Box2D doesn't allow bodies to be created or destroyed during one.
    for (int i = 0; i < 60; ++i) {
        physics->runDeferredActions();
        physics->step(1.0f / 60);
    }
    EXPECT_TRUE(_complaints.empty()) << complaints();
}
