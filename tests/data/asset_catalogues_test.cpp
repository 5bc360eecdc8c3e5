// The image, animation and sound catalogues against small content written for each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "data/animation_manager.hpp"
#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/image_factory.hpp"
#include "data/image_manager.hpp"
#include "data/json_utils.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/assets/animation.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "tests/support/encoded_asset.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using engine::RefPtr;

// Gives each test an empty save folder and an assets folder with a few pictures. The catalogues
// read their file when first asked for their instance, so a test has to write its assets before
// the first getInstance of the manager that reads them.
class CatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        auto& fu = engine::FileUtils::getInstance();
        ASSERT_TRUE(fu.setWritablePath(dir.file("save")));
        fu.addSearchPath(dir.file("assets"));
        // Every picture is 8 by 4 pixels, the size the image factory test expects. The numbered
        // ones serve the animations with prefix "a".
        for (const char* png : {"a0.png", "a1.png", "a2.png", "solo.png", "portal-fx.png"}) picture(png, 8, 4);
    }
    // The catalogues are freed before the engine caches they fill, and the file utilities go last.
    // Freeing also makes the next test read its own files instead of seeing this test's records.
    void TearDown() override {
        ImageManager::freeInstance();
        AnimationManager::freeInstance();
        SoundDriver::freeInstance();
        ProfileManager::freeInstance();
        engine::AnimationCache::freeInstance();
        engine::SpriteFrameCache::freeInstance();
        engine::TextureCache::freeInstance();
        engine::FileUtils::freeInstance();
    }
    // Stores the JSON in the encoded form the catalogues read; plain text written with dir.write
    // would not be accepted as a catalogue.
    void asset(const std::string& name, const std::string& json) {
        testing_support::writeEncodedAsset(dir, name, json);
    }
    void picture(const std::string& name, int w, int h) {
        dir.write("assets/" + name, "");
        // Four bytes per pixel, so an 8 by 4 picture takes 128, all set to 200. A failed assertion
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(engine::Image::createWithPixels(w, h, std::vector<uint8_t>(w * h * 4, 200))
                        ->saveToFile(dir.file("assets/" + name)));
    }
    // A short silent 16-bit mono WAV.
    void sound(const std::string& name) {
        // At 8000 samples a second this is a tenth of a second: 1600 bytes of data and a RIFF size
        // of 36 + 1600 = 1636.
        const uint32_t samples = 800, bytes = samples * 2;
        std::string w = "RIFF";
        // Both helpers append the value's bytes in memory order. WAV fields are little-endian, so
        // the header comes out right only on a little-endian host.
        auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
        u32(36 + bytes);
        w += "WAVEfmt ";
        // In order: the size of the format block, PCM, one channel, the sample rate, bytes per
        // second, bytes per sample and bits per sample. The comma operator guarantees this order.
        // A change of rate has to be made in both the fourth and fifth values, as 8000 * 2 =
        // 16000.
        u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
        w += "data";
        u32(bytes);
        w.append(bytes, '\0');
        dir.write("assets/" + name, w);
    }
    // A member, so it is destroyed after TearDown and the files are still there while the managers
    // are freed.
    testing_support::TempDir dir;
};

TEST_F(CatalogueTest, AnimationRecordsPrefixCountDefaultsAndInvalidOnes) {
    asset("animations.edt", R"({
        "three": {"prefix": "a", "count": 3, "delay": 0.1, "looped": false},
        "one": {"prefix": "a"},
        "listed": {"frames": ["a2.png", 7, "a0.png"]},
        "noPrefix": {"count": 2},
        "noFrames": {"frames": []},
        "stopped": {"prefix": "a", "delay": 0},
        "backwards": {"prefix": "a", "delay": -1},
        "notARecord": 5})");
    // The first call reads and checks the whole file, so the records must already be written.
    AnimationManager* m = AnimationManager::getInstance();
    // Of the eight records only "three", "one" and "listed" are usable. The others are left out
    // one by one and don't spoil the rest of the file.
    EXPECT_EQ(m->size(), 3u);
    const AnimationProperty* three = m->getAnimation("three");
    ASSERT_NE(three, nullptr);
    // A prefix record counts from zero: "a" with count 3 gives a0.png, a1.png and a2.png.
    EXPECT_EQ(three->getFrames(), (std::vector<std::string>{"a0.png", "a1.png", "a2.png"}));
    EXPECT_FLOAT_EQ(three->getDelay(), 0.1f);
    EXPECT_FALSE(three->isLooped());
    const AnimationProperty* one = m->getAnimation("one");
    // Without a count there is one frame. The delay then defaults to a sixtieth of a second, and
    // the animation loops.
    EXPECT_EQ(one->getFrames(), std::vector<std::string>{"a0.png"});
    EXPECT_EQ(one->getDelay(), 0.016666668f);
    EXPECT_TRUE(one->isLooped());
    // The number 7 is no frame name and is skipped, while the order of the names around it is
    // kept.
    EXPECT_EQ(m->getAnimation("listed")->getFrames(), (std::vector<std::string>{"a2.png", "a0.png"}));
    for (const char* bad : {"noPrefix", "noFrames", "stopped", "backwards"}) EXPECT_EQ(m->getAnimation(bad), nullptr);

    // Built once, kept in the engine's cache under the name, one loop.
    RefPtr<engine::Animation> built = three->getEngineAnimation();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getFrames().size(), 3u);
    EXPECT_EQ(built->getLoops(), 1u);
    EXPECT_EQ(engine::AnimationCache::getInstance().getAnimation("three"), built);
    // The same object comes back on the second call, so sprites using this animation share it.
    EXPECT_EQ(three->getEngineAnimation(), built);
    // A count with neither prefix nor frame list yields no animation, the same rule that dropped
    // "noPrefix" above.
    EXPECT_EQ(
        AnimationProperty::createEngineAnimation(Lirana::JsonUtils::getValueFromJson(R"({"count": 2})").asValueMap()),
        nullptr);
    EXPECT_NE(m->createAction("one"), nullptr);
    EXPECT_EQ(m->createAction("nothing"), nullptr);
}

TEST_F(CatalogueTest, SpritesRunOneTaggedAnimationAndImagesStopIt) {
    // Supplies a running scene and a clock that moves only when the test advances it.
    testing_support::ManualDirector md;
    asset("animations.edt",
          R"({"walk": {"prefix": "a", "count": 3, "delay": 0.1}, "blink": {"prefix": "a", "count": 2}})");
    asset("images.edt", R"({"game": {"still": {"name": "solo.png", "batched": false},
                                     "walking": {"animating": true, "animation": {"prefix": "a", "count": 2}}}})");
    AnimationManager* m = AnimationManager::getInstance();
    RefPtr<engine::Sprite> sprite = m->createSprite("walk");
    md.scene()->addChild(sprite);
    // The action carries a fixed tag, which is how a later change can find the running animation
    // and replace it.
    ASSERT_NE(sprite->getActionByTag(AnimationProperty::DefaultActionTag), nullptr);
    m->changeAnimation(sprite.get(), m->getAnimation("blink"));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u) << "switching never leaves two running";

    ImageManager* images = ImageManager::getInstance();
    // Image records become usable only once their group is loaded; the animations needed no such
    // step.
    images->loadImages("game");
    images->changeImage(sprite.get(), "still");
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << "a still image stops the animation";
    EXPECT_TRUE(sprite->isFrameDisplayed(images->getImage("still")->getSpriteFrame()));
    // An image record with an animation of its own starts it under the same tag that
    // AnimationManager uses, so either manager can replace what the other started.
    images->changeImage(sprite.get(), "walking");
    EXPECT_NE(sprite->getActionByTag(AnimationProperty::DefaultActionTag), nullptr);

    // Capturing starts here so that the count at the end covers just the three unknown names: one
    // change, one created image and one created sprite. Each still leaves a usable sprite behind.
    testing_support::LogCapture log;
    images->changeImage(sprite.get(), "unknown");
    EXPECT_NE(sprite->getActionByTag(AnimationProperty::DefaultActionTag), nullptr) << "left unchanged";
    RefPtr<engine::Sprite> empty = images->createImage("unknown");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTexture(), nullptr);
    RefPtr<engine::Sprite> noAnimation = m->createSprite("unknown");
    ASSERT_NE(noAnimation, nullptr);
    EXPECT_EQ(log.count("data error"), 3);
}

TEST_F(CatalogueTest, ImageGroupsLoadInOrderAndUnload) {
    // Registered before the group is loaded, because that is when frames are looked up. "button"
    // takes its frame from this cache by name, while the records with batched set to false name a
    // picture file directly.
    engine::SpriteFrameCache::getInstance().addSpriteFrame(ImageFactory::loadWholeImageFrame("a0.png"), "sheet-a0");
    asset("images.edt", R"({
        "ui": {"button": {"name": "sheet-a0"}, "logo": {"name": "solo.png", "batched": false}, "junk": 3},
        "game": {"logo": {"name": "a1.png", "batched": false}, "missing": {"name": "nope"}}})");
    ImageManager* images = ImageManager::getInstance();
    EXPECT_EQ(images->size(), 0u) << "nothing usable before a group is loaded";
    images->loadImages("ui");
    // The record "junk" is not an object, so it is dropped and only the button and the logo count.
    EXPECT_EQ(images->size(), 2u);
    // Kept only to compare addresses. The second load replaces the record, so it must not be
    // dereferenced after that.
    ImageProperty* uiLogo = images->getImage("logo");
    testing_support::LogCapture log;
    images->loadImages("game");
    EXPECT_TRUE(log.contains("nope")) << "a missing frame is reported";
    // Loading without unloading merges the groups: the logo is replaced, "missing" is added and
    // the button remains, which makes three.
    EXPECT_EQ(images->size(), 3u);
    EXPECT_NE(images->getImage("button"), nullptr) << "ui images that game does not redefine stay";
    EXPECT_NE(images->getImage("logo"), uiLogo);
    ASSERT_NE(images->getImage("missing"), nullptr);
    // An image whose frame can't be found keeps its record with a null frame, so callers must
    // check the frame as well as the image.
    EXPECT_EQ(images->getImage("missing")->getSpriteFrame(), nullptr);
    EXPECT_NE(images->createImage("button"), nullptr);
    // Unloading first is what makes a real switch: the button, which only "ui" defines, is gone
    // afterwards.
    images->unloadImages();
    images->loadImages("game");
    EXPECT_EQ(images->getImage("button"), nullptr);
}

TEST_F(CatalogueTest, ImageFactoryFramesAndPortalFlash) {
    testing_support::ManualDirector md;
    RefPtr<engine::Sprite> solo = ImageFactory::createImage("solo.png");
    EXPECT_EQ(solo->getContentSize(), engine::Size(8, 4));
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("solo.png"), nullptr) << "cached by name";
    EXPECT_EQ(ImageFactory::createImage("")->getTexture(), nullptr);
    // A name found neither in the cache nor as a file gives null, not an empty frame.
    EXPECT_EQ(ImageFactory::findSpriteFrame("absent.png"), nullptr);

    // For a portal at (100, 100), the flash sits 20 away from it sideways or 24 away vertically.
    // The picture is used unchanged on the right, mirrored on the left and turned by a quarter for
    // top and bottom.
    struct Case {
        PortalFace side;
        engine::Vec2 position;
        float rotation;
        bool flipped;
    };
    for (const Case& c :
         {Case{PortalFace::Left, {80, 100}, 0, true}, Case{PortalFace::Right, {120, 100}, 0, false},
          Case{PortalFace::Top, {100, 124}, -90, false}, Case{PortalFace::Bottom, {100, 76}, 90, false}}) {
        // This reference keeps the sprite alive after it has left the scene, so its parent can
        // still be asked for at the end.
        RefPtr<engine::Sprite> fx = ImageFactory::createPortalFx(md.scene(), {100, 100}, c.side);
        EXPECT_EQ(fx->getPosition(), c.position) << static_cast<int>(c.side);
        EXPECT_EQ(fx->getRotation(), c.rotation);
        EXPECT_EQ(fx->isFlippedX(), c.flipped);
        EXPECT_EQ(fx->getLocalZOrder(), 50);
        EXPECT_EQ(fx->getOpacity(), 0);
        // The flash starts fully transparent, is nearly opaque after 0.3 seconds and has removed
        // itself by 0.5.
        md.advance(0.3f);
        EXPECT_GT(fx->getOpacity(), 240);
        md.advance(0.2f);
        EXPECT_EQ(fx->getParent(), nullptr) << "removes itself";
    }
}

TEST_F(CatalogueTest, HeroSpriteWithoutSkeletonFilesIsAnEmptyNode) {
    // Pins the size of the mix table, so adding or dropping a transition has to be repeated here.
    EXPECT_EQ(ImageFactory::HERO_MIX_COUNT, 24);
    testing_support::LogCapture log;
    RefPtr<engine::Node> hero = ImageFactory::createHeroSprite();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getContentSize(), engine::Size(48, 64));
    // Callers must be ready for a hero without the "spine" child. The node itself keeps its usual
    // size, so layout doesn't depend on the skeleton files.
    EXPECT_EQ(hero->getChildByName("spine"), nullptr);
    EXPECT_TRUE(log.contains("Vava.json"));
}

TEST_F(CatalogueTest, HeroSpriteCarriesTheSkeletonWithEveryMix) {
    // Builds a list like "idle": {}, "run": {}. Empty animations are enough, since only the mix
    // times between the names are checked.
    std::string animations;
    for (const char* name : {"idle", "run", "jump", "land", "land_to_wall", "slice_on_wall", "jump_on_wall", "sleep"})
        animations += std::string(animations.empty() ? "" : ", ") + "\"" + name + "\": {}";
    dir.write("assets/Vava.json", R"({"bones": [{"name": "root"}], "slots": [{"name": "body", "bone": "root",
        "attachment": "body"}], "skins": {"default": {"body": {"body": {"width": 8, "height": 8}}}},
        "animations": {)" + animations +
                                      "}}");
    // The region name "body" has to match the attachment in the skeleton, and the page size the 8
    // by 8 picture written next.
    dir.write("assets/Vava.atlas",
              "\nVava.png\nsize: 8,8\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
              "body\n  xy: 0, 0\n  size: 8, 8\n");
    picture("Vava.png", 8, 8);
    RefPtr<engine::Node> hero = ImageFactory::createHeroSprite();
    auto* spine = hero->getChildByName<engine::SkeletonAnimation>("spine");
    ASSERT_NE(spine, nullptr);
    // Half of the node's width of 48, so the skeleton stands centred at its bottom edge.
    EXPECT_EQ(spine->getPosition(), engine::Vec2(24, 0));
    EXPECT_EQ(spine->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(spine->getTimeScale(), 1);
    // The mix time is fixed when the second animation replaces the first on the same track, so
    // both are set in turn and the entry that is then current is read.
    for (const ImageFactory::Mix& mix : ImageFactory::HERO_MIXES) {
        spine->setAnimation(0, mix.from, true);
        spine->setAnimation(0, mix.to, true);
        ASSERT_NE(spine->getCurrent(0), nullptr);
        EXPECT_FLOAT_EQ(spine->getCurrent(0)->mixDuration, mix.seconds) << mix.from << " -> " << mix.to;
    }
}

TEST_F(CatalogueTest, SoundsAndMusicFollowTheProfileSwitches) {
    sound("jump.wav");
    sound("theme.ogg");  // music is recognised by its content
    asset("sounds-android.edt", R"({"jump": "jump.wav", "odd": 5})");
    SoundDriver* s = SoundDriver::getInstance();
    EXPECT_EQ(s->getSoundFile(SoundDriver::JUMP), "jump.wav");
    // A value that isn't a string is treated like no sound at all and gives an empty file name.
    EXPECT_EQ(s->getSoundFile("odd"), "");
    // The catalogue checks above need no sound hardware. From here on playback is tested, so a
    // machine without a device skips the rest.
    if (!engine::AudioEngine::getInstance().isAvailable()) GTEST_SKIP() << "no audio device";

    ProfileManager* profile = ProfileManager::getInstance();
    profile->setSounds(true);
    EXPECT_NE(s->playSound(SoundDriver::JUMP), engine::AudioEngine::INVALID_ID);
    EXPECT_EQ(s->playSound("unknown"), engine::AudioEngine::INVALID_ID);
    // The switch is consulted at each call, so turning it off works without creating the driver
    // again.
    profile->setSounds(false);
    EXPECT_EQ(s->playSound(SoundDriver::JUMP), engine::AudioEngine::INVALID_ID);

    profile->setMusic(true);
    // Music is started by its bare name, which leads to theme.ogg and not to a record in the sound
    // catalogue.
    s->startBgMusic("theme");
    EXPECT_TRUE(s->isBgMusicPlaying());
    s->pause();
    EXPECT_FALSE(s->isBgMusicPlaying());
    s->resumeBgMusic();
    EXPECT_TRUE(s->isBgMusicPlaying());
    profile->setMusic(false);
    // Starting music while the switch is off still ends what was playing.
    s->startBgMusic("theme");
    EXPECT_FALSE(s->isBgMusicPlaying()) << "the old music stopped and none started";
}

}  // namespace

namespace {

// Each catalogue's file, when missing, corrupt, encoded with another key or not an object: one data error
// naming the file and why, and an empty catalogue.
TEST_F(CatalogueTest, UnusableCatalogueFilesAreDataErrorsNamingTheFile) {
    // A valid object whose content hardly matters: most cases spoil its encoding, so the failure
    // comes before any record is looked at.
    const std::string good = R"({"x": {"prefix": "a", "count": 1}})";
    // Encodes the same content with a different key, giving a file that is intact in itself but
    // fails the checksum when read with the game's key.
    auto otherKey = [&] {
        auto bytes = Lirana::DataUtils::encode("some other key!!", Lirana::JsonUtils::getValueFromJson(good));
        return std::string(bytes->begin(), bytes->end());
    };
    // Here make puts the file into the state under test, or leaves it absent, and reason is the
    // text the log must give after the file's name.
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}, "missing or unreadable"},
        {"corrupt",
         [&](const std::string& file) {
             asset(file, good);
             std::string bytes = dir.read("assets/" + file);
             // Flips a single bit of the encoded file, which is enough for the checksum to fail.
             bytes[6] ^= 0x20;
             dir.write("assets/" + file, bytes);
         },
         "checksum mismatch"},
        {"wrong key", [&](const std::string& file) { dir.write("assets/" + file, otherKey()); }, "checksum mismatch"},
        {"not an object", [&](const std::string& file) { asset(file, "[1, 2]"); }, "not an object"},
        {"empty", [&](const std::string& file) { dir.write("assets/" + file, ""); }, "too short"},
    };
    // Merely asking for the instance triggers the load, so opening a catalogue is one call.
    const std::vector<std::pair<std::string, std::function<void()>>> catalogues = {
        {ImageManager::FILE_NAME, [] { ImageManager::getInstance(); }},
        {AnimationManager::FILE_NAME, [] { AnimationManager::getInstance(); }},
        {SoundDriver::FILE_NAME, [] { SoundDriver::getInstance(); }},
    };
    for (const auto& [file, open] : catalogues) {
        for (const Case& c : cases) {
            SCOPED_TRACE(file + ": " + c.name);
            // Clears away the previous case's file. Without this "missing" would find a leftover
            // one; removing a file that doesn't exist is no error.
            std::filesystem::remove(dir.file("assets/" + file));
            c.make(file);
            // Created anew for every case and before the catalogue is opened, so the count below
            // is exactly the one message of this load.
            testing_support::LogCapture log;
            open();
            EXPECT_EQ(log.count("data error: " + file + ": " + c.reason), 1);
            // Without freeing, the next getInstance would return the existing catalogue and read
            // nothing. All three are freed whichever was opened, so freeing one that was never
            // created must do no harm.
            ImageManager::freeInstance();
            AnimationManager::freeInstance();
            SoundDriver::freeInstance();
        }
    }
    // The last case left an empty animations file behind, so this instance loads that one: the
    // manager exists and simply knows no names.
    EXPECT_EQ(AnimationManager::getInstance()->getAnimation("x"), nullptr);
}

}  // namespace
