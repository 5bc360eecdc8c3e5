/*
 * Writes small sprite sheets and a real PNG into a temporary directory, loads them through
 * SpriteFrameCache and checks the frames that come out. A sheet's metadata names its texture,
 * which TextureCache supplies, and the resulting frames hold that texture by reference. The tests
 * cover two layouts of frame keys, reloading, rejected input and the release of unused entries.
 * The caches and FileUtils are process-wide singletons, so the fixture sets up the search path
 * before a test and frees the instances after it.
 */
#include "engine/assets/sprite_frame_cache.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/animation.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/texture_cache.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;

namespace {

// Wraps one frame's properties as a key and dict pair. Results can be concatenated, which is how
// the tests build sheets with several frames. Nothing is escaped, so names and bodies must already
// be valid XML.
std::string frameEntry(const std::string& name, const std::string& body) {
    return "<key>" + name + "</key><dict>" + body + "</dict>";
}

// Places the joined frame entries under "frames" and the raw key and value text under "metadata".
// Either may be empty: an empty frames string still gives a well-formed sheet, which lets a test
// isolate a texture problem.
std::string plist(const std::string& frames, const std::string& metadata) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)" + frames +
           "</dict><key>metadata</key><dict>" + metadata + "</dict></dict></plist>";
}

// Gives each test a fresh directory holding a 64 x 32 atlas. Those dimensions are the bounds that
// the frame rectangles in the tests are measured against.
class SpriteFrameCacheTest : public testing::Test {
protected:
    void SetUp() override {
        // The search path makes relative names such as "sheets/atlas.png" resolve inside the
        // temporary directory.
        FileUtils::getInstance().addSearchPath(dir.path());
        auto img = Image::create(64, 32);
        std::string png;
        for (uint8_t b : img->encodePNG()) png.push_back(static_cast<char>(b));
        dir.write("sheets/atlas.png", png);
    }
    void TearDown() override {
        // Frames hold references to textures, so the frame cache is dropped before the texture
        // cache. Freeing FileUtils also discards the search path, which would otherwise point at a
        // deleted directory in the next test.
        SpriteFrameCache::freeInstance();
        TextureCache::freeInstance();
        FileUtils::freeInstance();
    }
    testing_support::TempDir dir;
};

}  // namespace

TEST_F(SpriteFrameCacheTest, ReadsTrimmedAndRotatedFramesOfTheFrameFormat) {
    dir.write("sheets/hero.plist",
              plist(frameEntry("run1.png",
                               "<key>frame</key><string>{{2,3},{10,20}}</string>"
                               "<key>offset</key><string>{1,-2}</string>"
                               "<key>rotated</key><false/>"
                               "<key>sourceColorRect</key><string>{{4,0},{10,20}}</string>"
                               "<key>sourceSize</key><string>{16,24}</string>") +
                        frameEntry("jump.png",
                                   "<key>frame</key><string>{{30,0},{12,8}}</string>"
                                   "<key>offset</key><string>{0,0}</string>"
                                   "<key>rotated</key><true/>"
                                   "<key>sourceSize</key><string>{12,8}</string>"),
                    "<key>format</key><integer>2</integer><key>textureFileName</key><string>atlas.png</string>"));
    auto& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/hero.plist"));
    EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded("sheets/hero.plist"));

    auto run = cache.getSpriteFrameByName("run1.png");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->getRect(), Rect(2, 3, 10, 20));
    EXPECT_EQ(run->getOffset(), Vec2(1, -2));
    EXPECT_EQ(run->getOriginalSize(), Size(16, 24));
    EXPECT_FALSE(run->isRotated());
    // The metadata says only "atlas.png", yet the image lies in sheets/, so the name is resolved
    // beside the sheet. A width of 64 shows that the fixture's image was the one loaded.
    EXPECT_EQ(run->getTexture()->getPixelsWide(), 64);

    auto jump = cache.getSpriteFrameByName("jump.png");
    ASSERT_TRUE(jump);
    EXPECT_TRUE(jump->isRotated());
    EXPECT_EQ(jump->getRect().size, Size(12, 8));
    // A rotated frame keeps its upright size in getRect(), 12 x 8, while the area it covers in the
    // texture has the sides swapped: 8 wide and 12 high, from the same origin (30,0).
    EXPECT_EQ(jump->getStoredRect(), Rect(30, 0, 8, 12));
    EXPECT_EQ(jump->getTexture(), run->getTexture());  // one texture for the sheet
}

TEST_F(SpriteFrameCacheTest, ReadsTheTextureRectFormatWithAliases) {
    dir.write("sheets/ui.plist",
              plist(frameEntry("button.png",
                               "<key>aliases</key><array><string>btn</string></array>"
                               "<key>spriteOffset</key><string>{-1,3}</string>"
                               "<key>spriteSize</key><string>{20,10}</string>"
                               "<key>spriteSourceSize</key><string>{24,18}</string>"
                               "<key>textureRect</key><string>{{40,2},{20,10}}</string>"
                               "<key>textureRotated</key><true/>"),
                    "<key>format</key><integer>3</integer><key>textureFileName</key><string>atlas.png</string>"));
    auto& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/ui.plist"));
    auto f = cache.getSpriteFrameByName("button.png");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getRect(), Rect(40, 2, 20, 10));
    EXPECT_TRUE(f->isRotated());
    EXPECT_EQ(f->getOffset(), Vec2(-1, 3));
    EXPECT_EQ(f->getOriginalSize(), Size(24, 18));
    // An alias leads to the same frame object, not to an equal copy.
    EXPECT_EQ(cache.getSpriteFrameByName("btn"), f);

    // Unloading by sheet has to remove the aliases as well, or "btn" would still find a frame of a
    // sheet that is no longer loaded.
    cache.removeSpriteFramesFromFile("sheets/ui.plist");
    EXPECT_FALSE(cache.getSpriteFrameByName("button.png"));
    EXPECT_FALSE(cache.getSpriteFrameByName("btn"));
    EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded("sheets/ui.plist"));
}

TEST_F(SpriteFrameCacheTest, ASheetWhoseFramesWentIsReadAgain) {
    const std::string two = frameEntry("a.png", "<key>frame</key><string>{{0,0},{8,8}}</string>") +
                            frameEntry("b.png", "<key>frame</key><string>{{8,0},{8,8}}</string>");
    dir.write("sheets/one.plist", plist(two, "<key>textureFileName</key><string>atlas.png</string>"));
    dir.write("sheets/other.plist", plist(frameEntry("b.png", "<key>frame</key><string>{{16,0},{8,8}}</string>"),
                                          "<key>textureFileName</key><string>atlas.png</string>"));
    auto& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/one.plist"));
    // This reference keeps the frame object alive after its name leaves the cache. Being alive
    // elsewhere does not count as being cached, so the sheet must still be read again.
    auto a = cache.getSpriteFrameByName("a.png");
    cache.removeSpriteFrameByName("a.png");
    cache.removeUnusedSpriteFrames();  // b.png goes too
    // The sheet was loaded before, but both of its names are now gone. A plain "already loaded"
    // check would return early here and leave the lookups below empty.
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/one.plist"));
    EXPECT_TRUE(cache.getSpriteFrameByName("a.png"));
    EXPECT_TRUE(cache.getSpriteFrameByName("b.png"));

    // Another sheet takes a name over and is unloaded: the first sheet gets its frame back.
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/other.plist"));
    // Both sheets define b.png, and the later load owned the name. Unloading that sheet leaves the
    // name empty; the earlier frame returns only when its own sheet is added again.
    cache.removeSpriteFramesFromFile("sheets/other.plist");
    EXPECT_FALSE(cache.getSpriteFrameByName("b.png"));
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/one.plist"));
    ASSERT_TRUE(cache.getSpriteFrameByName("b.png"));
    // The x of 8 comes from one.plist; the frame from other.plist started at 16.
    EXPECT_EQ(cache.getSpriteFrameByName("b.png")->getRect(), Rect(8, 0, 8, 8));
    // Nothing missing: the sheet is not read again.
    auto kept = cache.getSpriteFrameByName("a.png");
    // Getting the identical pointer afterwards proves that the frame was not rebuilt, so holders
    // and the cache still share one object.
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/one.plist"));
    EXPECT_EQ(cache.getSpriteFrameByName("a.png"), kept);
}

TEST_F(SpriteFrameCacheTest, BadSheetsAreErrorsAndBadFramesAreSkipped) {
    // One usable frame sits among four bad ones. The "outside" frame reaches x = 60 + 8 = 68 on a
    // 64-pixel-wide texture, the "negative" one has a width of -8, and the "garbled" one has an
    // origin but no size.
    dir.write("sheets/mixed.plist",
              plist(frameEntry("ok.png", "<key>frame</key><string>{{0,0},{8,8}}</string>") +
                        frameEntry("outside.png", "<key>frame</key><string>{{60,0},{8,8}}</string>") +
                        // 30 x 8 upright, but stored rotated it covers 8 x 30 from y = 10: past the 32-pixel texture.
                        frameEntry("rotated_outside.png",
                                   "<key>frame</key><string>{{0,10},{30,8}}</string><key>rotated</key><true/>") +
                        frameEntry("negative.png", "<key>frame</key><string>{{0,0},{-8,8}}</string>") +
                        frameEntry("garbled.png", "<key>frame</key><string>{{0,0}}</string>"),
                    "<key>textureFileName</key><string>atlas.png</string>"));
    dir.write("sheets/escape.plist", plist("", "<key>textureFileName</key><string>../../etc/x.png</string>"));
    dir.write("sheets/broken.plist", "<plist><dict><key>frames</key>");
    dir.write("sheets/notexture.plist", plist("", "<key>textureFileName</key><string>none.png</string>"));

    // Capture must begin before the load, since the skipped frames are reported while the sheet is
    // being read.
    testing_support::LogCapture log;
    auto& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheets/mixed.plist"));
    EXPECT_TRUE(cache.getSpriteFrameByName("ok.png"));
    for (const char* bad : {"outside.png", "rotated_outside.png", "negative.png", "garbled.png"}) {
        EXPECT_FALSE(cache.getSpriteFrameByName(bad)) << bad;
        EXPECT_TRUE(log.contains(bad)) << bad;
    }
    // These fail as a whole: a texture path that climbs out of the sheet's folder, XML that ends
    // early, a texture that does not exist, and a sheet that does not exist.
    for (const char* sheet : {"sheets/escape.plist", "sheets/broken.plist", "sheets/notexture.plist", "missing.plist"})
        EXPECT_FALSE(cache.addSpriteFramesWithFile(sheet)) << sheet;
    // Only ok.png remains, so neither the skipped frames nor the failed sheets left an entry
    // behind.
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(SpriteFrameCacheTest, UnusedFramesAndTexturesGoButHeldOnesStay) {
    auto& textures = TextureCache::getInstance();
    auto texture = textures.addImage("sheets/atlas.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(textures.addImage("sheets/atlas.png"), texture);  // loaded once

    auto& cache = SpriteFrameCache::getInstance();
    cache.addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, 4, 4)), "a");
    cache.addSpriteFrame(SpriteFrame::create(texture, Rect(4, 0, 4, 4)), "b");
    // This outside reference is what separates "a" from "b": a frame counts as unused when nothing
    // but the cache holds it.
    RefPtr<SpriteFrame> held = cache.getSpriteFrameByName("a");
    cache.removeUnusedSpriteFrames();
    EXPECT_EQ(cache.getSpriteFrameByName("a"), held);
    EXPECT_FALSE(cache.getSpriteFrameByName("b"));

    // Removing the texture from its cache never frees it while a frame holds it.
    textures.removeTextureForKey("sheets/atlas.png");
    EXPECT_FALSE(textures.getTextureForKey("sheets/atlas.png"));
    // With the cache entry and this local reference gone, the texture lives on only through the
    // frames that use it.
    texture.reset();
    EXPECT_EQ(held->getTexture()->getPixelsWide(), 64);

    auto again = textures.addImage("sheets/atlas.png");
    RefPtr<Texture2D> keep = again;
    // The returned reference is dropped at once. A repeated request must not add an owner that
    // lingers, or the texture could never become unused.
    textures.addImage("sheets/atlas.png");
    textures.removeUnusedTextures();
    EXPECT_EQ(textures.size(), 1u);  // `keep` still holds it
    keep.reset();
    again.reset();
    // Now the cache is the last owner of the reloaded texture, so it goes. The held frame does not
    // prevent this, because it refers to the texture loaded earlier.
    textures.removeUnusedTextures();
    EXPECT_EQ(textures.size(), 0u);
}

TEST_F(SpriteFrameCacheTest, AnimationsKeepFramesAndDelays) {
    auto texture = TextureCache::getInstance().addImage("sheets/atlas.png");
    std::vector<RefPtr<SpriteFrame>> frames = {SpriteFrame::create(texture, Rect(0, 0, 8, 8)),
                                               SpriteFrame::create(texture, Rect(8, 0, 8, 8))};
    auto anim = Animation::createWithSpriteFrames(frames, 0.1f, 3);
    // The delay is given in units, so this frame lasts twice as long as the others. The same frame
    // object may appear in an animation more than once.
    anim->addSpriteFrame(frames[0], 2);
    EXPECT_EQ(anim->getFrames().size(), 3u);
    // The units add up to 1 + 1 + 2 = 4, and at 0.1 seconds per unit one pass lasts 0.4 seconds.
    // The three loops are not multiplied into the duration.
    EXPECT_FLOAT_EQ(anim->getTotalDelayUnits(), 4);
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.4f);
    EXPECT_EQ(anim->getLoops(), 3u);

    auto& animations = AnimationCache::getInstance();
    animations.addAnimation(anim, "run");
    EXPECT_EQ(animations.getAnimation("run"), anim);
    EXPECT_FALSE(animations.getAnimation("walk"));
    AnimationCache::freeInstance();
    EXPECT_FALSE(AnimationCache::getInstance().getAnimation("run"));
    // The lookup above created a new instance, and the fixture does not free this cache, so the
    // test has to do it.
    AnimationCache::freeInstance();
}
