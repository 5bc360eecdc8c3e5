/*
 * Renders sprites into small pictures and samples pixels to show that position, flips, rotation,
 * scale, tint, blending and trimmed or rotated frames put the right colour in the right place.
 * Most orientation tests use a picture with a different colour in each quadrant, so a wrong turn
 * or mirror shows up as swapped colours. Those sprites are 40 x 20 and centred at (50, 50), which
 * the shared probe relies on. Tests that load files go through the process-wide file, texture and
 * frame caches and free them at the end.
 */
#include "engine/scene/sprite.hpp"

#include <gtest/gtest.h>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/render/recording_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite_batch_node.hpp"
#include "tests/support/render_probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;
using testing_support::closeTo;
using testing_support::describe;
using testing_support::pixelAt;

namespace {

const Color4B RED = Color4B::RED, GREEN(0, 255, 0, 255),
              BLUE(0, 0, 255, 255), WHITE = Color4B::WHITE, BLACK = Color4B::BLACK;

// The quadrant picture stored turned 90 degrees clockwise, as sheet packers store rotated frames.
RefPtr<Texture2D> rotatedQuadrantTexture(int w, int h) {
    auto upright = testing_support::quadrantTexture(w, h);
    const auto& src = upright->getPixels();
    std::vector<uint8_t> px(src.size());
    // The turned picture is h wide and w high, 20 x 40 for a 40 x 20 original, so the loop limits
    // are swapped.
    for (int sy = 0; sy < w; ++sy)
        for (int sx = 0; sx < h; ++sx) {
            // The stored column counts upright rows from the bottom. For 40 x 20, stored (0, 0)
            // takes upright (0, 19), the bottom-left corner, and stored (19, 0) takes upright (0,
            // 0), the top-left.
            int x = sy, y = h - 1 - sx;
            // Four bytes for each pixel. The row strides differ: h pixels on the stored side, w on
            // the upright side.
            for (int c = 0; c < 4; ++c)
                px[(static_cast<size_t>(sy) * h + sx) * 4 + c] = src[(static_cast<size_t>(y) * w + x) * 4 + c];
        }
    return Texture2D::createWithPixels(h, w, std::move(px));
}

// Colours seen at the four quadrant centres of a 40 x 20 sprite centred at (50, 50): TL, TR, BL, BR.
struct Quadrants {
    Color4B tl, tr, bl, br;
};

// The sprite covers x 30 to 70 and y 40 to 60, so the quadrant centres lie 10 across and 5 up or
// down from the middle. Image y runs upwards here, which makes y = 55 the top row.
Quadrants probe(const Image& img) {
    return {pixelAt(img, 40, 55), pixelAt(img, 60, 55), pixelAt(img, 40, 45), pixelAt(img, 60, 45)};
}

// Uses non-fatal checks, so one failure reports all the wrong quadrants; two swapped colours tell
// a mirror from a turn.
void expectQuadrants(const Image& img, const Quadrants& want, const std::string& what) {
    Quadrants got = probe(img);
    EXPECT_TRUE(closeTo(got.tl, want.tl)) << what << " top-left " << describe(got.tl);
    EXPECT_TRUE(closeTo(got.tr, want.tr)) << what << " top-right " << describe(got.tr);
    EXPECT_TRUE(closeTo(got.bl, want.bl)) << what << " bottom-left " << describe(got.bl);
    EXPECT_TRUE(closeTo(got.br, want.br)) << what << " bottom-right " << describe(got.br);
}

}  // namespace

TEST(SpriteDrawTest, ARedSpriteIsRedWhereItStandsAndNowhereElse) {
    auto root = Node::create();
    auto sprite = Sprite::createWithTexture(testing_support::solidTexture(20, 10, RED));
    sprite->setPosition(30, 70);  // centred there: covers x 20..40, y 65..75
    root->addChild(sprite);
    auto r = testing_support::renderTree(*root, 100, 100);
    auto img = r->readPixels();
    testing_support::keepForInspection(*img, "sprite_red");
    EXPECT_TRUE(closeTo(pixelAt(*img, 30, 70), RED));
    // This point and the next are just inside opposite corners, so a sprite that is too small or
    // shifted fails.
    EXPECT_TRUE(closeTo(pixelAt(*img, 21, 66), RED));
    EXPECT_TRUE(closeTo(pixelAt(*img, 39, 74), RED));
    // The first four points are 2 to 3 pixels outside each edge. The last is the position with x
    // and y exchanged, which would be red if the axes were swapped.
    for (auto [x, y] : {std::pair{18, 70}, {42, 70}, {30, 63}, {30, 77}, {70, 30}})
        EXPECT_TRUE(closeTo(pixelAt(*img, x, y), BLACK)) << x << "," << y;

    // The design-to-pixel mapping of the frame scales everything.
    auto r2 = testing_support::renderTree(*root, 200, 200, BLACK, AffineTransform::scaling(2, 2));
    auto img2 = r2->readPixels();
    // The centre (30, 70) doubles to (60, 140) and the sprite now covers x 40 to 80, y 130 to 150,
    // so its old centre must be black.
    EXPECT_TRUE(closeTo(pixelAt(*img2, 60, 140), RED));
    EXPECT_TRUE(closeTo(pixelAt(*img2, 30, 70), BLACK));
}

TEST(SpriteDrawTest, FlipsRotationsAndRotatedFramesPutEveryQuadrantInPlace) {
    auto upright = testing_support::quadrantTexture(40, 20);
    auto stored = rotatedQuadrantTexture(40, 20);
    // The factories capture the two textures by reference and run inside the loop below, so the
    // textures must outlive it.
    struct Case {
        const char* name;
        std::function<RefPtr<Sprite>()> make;
        Quadrants want;
    } cases[] = {
        {"upright", [&] { return Sprite::createWithTexture(upright); }, {RED, GREEN, BLUE, WHITE}},
        {"flipped x",
         [&] {
             auto s = Sprite::createWithTexture(upright);
             // Left and right trade places while top and bottom stay, so the top row reads green,
             // red.
             s->setFlippedX(true);
             return s;
         },
         {GREEN, RED, WHITE, BLUE}},
        {"flipped y",
         [&] {
             auto s = Sprite::createWithTexture(upright);
             s->setFlippedY(true);
             return s;
         },
         {BLUE, WHITE, RED, GREEN}},
        {"turned 180",
         [&] {
             auto s = Sprite::createWithTexture(upright);
             // Each quadrant trades places with the one diagonally opposite.
             s->setRotation(180);
             return s;
         },
         {WHITE, BLUE, GREEN, RED}},
        {"mirrored by a y rotation",
         [&] {
             auto s = Sprite::createWithTexture(upright);
             // Half a turn about y looks the same as a flip in x, hence the same expected colours
             // as "flipped x".
             s->setRotation3D(Vec3(0, 180, 0));
             return s;
         },
         {GREEN, RED, WHITE, BLUE}},
        {"rotated frame",
         [&] { return Sprite::createWithSpriteFrame(SpriteFrame::create(stored, Rect(0, 0, 40, 20), true, {}, {})); },
         {RED, GREEN, BLUE, WHITE}},
        {"rotated frame flipped x",
         [&] {
             // The rect gives the upright size of 40 x 20, although the area it names in the
             // texture is 20 wide and 40 high; the true argument says it is stored turned.
             auto s = Sprite::createWithSpriteFrame(SpriteFrame::create(stored, Rect(0, 0, 40, 20), true, {}, {}));
             // The flip applies to the picture as seen. Mirroring the stored x axis instead would
             // swap top and bottom, because that axis runs along the upright y.
             s->setFlippedX(true);
             return s;
         },
         {GREEN, RED, WHITE, BLUE}},
        {"rotated frame flipped y",
         [&] {
             auto s = Sprite::createWithSpriteFrame(SpriteFrame::create(stored, Rect(0, 0, 40, 20), true, {}, {}));
             s->setFlippedY(true);
             return s;
         },
         {BLUE, WHITE, RED, GREEN}},
    };
    for (const Case& c : cases) {
        auto root = Node::create();
        auto s = c.make();
        ASSERT_TRUE(s) << c.name;
        // The probe points are fixed, so each case has to be centred exactly here.
        s->setPosition(50, 50);
        root->addChild(s);
        auto img = testing_support::renderTree(*root, 100, 100)->readPixels();
        testing_support::keepForInspection(*img, std::string("sprite_") + c.name);
        expectQuadrants(*img, c.want, c.name);
    }
}

// A zoomed backdrop far larger than the target, turned or mirrored, still lands where it should; SDL
// alone would build a scratch picture of its whole size (gigabytes at these scales).
TEST(SpriteDrawTest, SpritesFarLargerThanTheTargetKeepTheirQuadrants) {
    // At scale 60 the 40 x 20 sprite is 2400 x 1200 and covers the whole 100 x 100 target. Its
    // quadrants still meet at (50, 50), so the usual probe points fall on the proper side of each
    // dividing line.
    auto upright = testing_support::quadrantTexture(40, 20);
    auto stored = rotatedQuadrantTexture(40, 20);
    struct Case {
        const char* name;
        // At 20000 a probe 10 pixels from the middle is only 10 / 20000 = 0.0005 texel away from
        // the dividing line. The colours must still be pure, so neither rounding nor blending with
        // the neighbouring texel may cross that line.
        float scale, rotation;
        bool flipX, rotatedFrame;
        Quadrants want;
    } cases[] = {
        {"zoomed", 60, 0, false, false, {RED, GREEN, BLUE, WHITE}},
        {"zoomed and turned", 60, 90, false, false, {BLUE, RED, WHITE, GREEN}},
        {"zoomed and mirrored", 60, 0, true, false, {GREEN, RED, WHITE, BLUE}},
        {"zoomed rotated frame turned 180", 60, 180, false, true, {WHITE, BLUE, GREEN, RED}},
        {"one texel dwarfs the target", 200, 90, false, false, {BLUE, RED, WHITE, GREEN}},
        {"one texel dwarfs it a thousandfold", 20000, 180, true, false, {BLUE, WHITE, RED, GREEN}},
    };
    for (const Case& c : cases) {
        auto root = Node::create();
        auto s = c.rotatedFrame
                     ? Sprite::createWithSpriteFrame(SpriteFrame::create(stored, Rect(0, 0, 40, 20), true, {}, {}))
                     : Sprite::createWithTexture(upright);
        s->setPosition(50, 50);
        s->setScale(c.scale);
        // Clockwise, so a 90 degree case shows the bottom-left blue at the top left and the
        // top-left red at the top right.
        s->setRotation(c.rotation);
        // Combined with a half turn, as in the last case, an x flip comes out as a y flip: blue,
        // white above red, green.
        s->setFlippedX(c.flipX);
        root->addChild(s);
        auto img = testing_support::renderTree(*root, 100, 100)->readPixels();
        expectQuadrants(*img, c.want, c.name);
    }
}

TEST(SpriteDrawTest, QuarterTurnAndSkewLandWhereTheTransformSays) {
    auto upright = testing_support::quadrantTexture(40, 20);
    // A quarter turn clockwise: the top-left quadrant goes to the top-right.
    auto root = Node::create();
    auto s = Sprite::createWithTexture(upright);
    s->setPosition(50, 50);
    // The sprite now covers x 40 to 60 and y 30 to 70, so the probes below are 5 across and 10 up
    // or down, not the shared ones.
    s->setRotation(90);
    root->addChild(s);
    auto img = testing_support::renderTree(*root, 100, 100)->readPixels();
    testing_support::keepForInspection(*img, "sprite_quarter_turn");
    EXPECT_TRUE(closeTo(pixelAt(*img, 55, 60), RED)) << describe(pixelAt(*img, 55, 60));
    EXPECT_TRUE(closeTo(pixelAt(*img, 55, 40), GREEN));
    EXPECT_TRUE(closeTo(pixelAt(*img, 45, 60), BLUE));
    EXPECT_TRUE(closeTo(pixelAt(*img, 45, 40), WHITE));

    // A rotated child of a stretched parent is no longer a rectangle: it goes through triangles.
    auto parent = Node::create();
    // The stretch is applied after the child's own rotation, which turns the square into a diamond
    // twice as wide as high. It also moves the child's centre from x = 25 to x = 50.
    parent->setScale(2, 1);
    auto skewed = Sprite::createWithTexture(testing_support::solidTexture(10, 10, RED));
    skewed->setRotation(45);
    skewed->setPosition(25, 50);
    parent->addChild(skewed);
    auto root2 = Node::create();
    root2->addChild(parent);
    auto img2 = testing_support::renderTree(*root2, 100, 100)->readPixels();
    testing_support::keepForInspection(*img2, "sprite_skewed");
    EXPECT_TRUE(closeTo(pixelAt(*img2, 50, 50), RED));
    // Half the diagonal of a 10 x 10 square is about 7.1. Doubled along x it reaches 14.1, so 8 to
    // the right is inside, while 10 up is beyond the unstretched 7.1.
    EXPECT_TRUE(closeTo(pixelAt(*img2, 58, 50), RED));    // stretched along x
    EXPECT_TRUE(closeTo(pixelAt(*img2, 50, 60), BLACK));  // but not along y
}

TEST(SpriteDrawTest, TintOpacityAndBlending) {
    struct Case {
        const char* name;
        Color3B tint;
        uint8_t opacity;
        BlendMode blend;
        Color4B want;
    } cases[] = {
        {"plain", Color3B::WHITE, 255, BlendMode::ALPHA, WHITE},
        {"tinted", Color3B(255, 0, 0), 255, BlendMode::ALPHA, RED},
        {"half opacity over blue", Color3B::WHITE, 128, BlendMode::ALPHA, Color4B(128, 128, 255, 255)},
        {"additive over blue", Color3B(255, 0, 0), 255, BlendMode::ADDITIVE, Color4B(255, 0, 255, 255)},
    };
    for (const Case& c : cases) {
        auto root = Node::create();
        // A white picture shows the tint unchanged, since tinting multiplies the picture's colour.
        auto s = Sprite::createWithTexture(testing_support::solidTexture(20, 20, WHITE));
        s->setPosition(50, 50);
        s->setColor(c.tint);
        // At 128 over blue, red and green come only from the white sprite, about 255 * 128 / 255 =
        // 128, while blue is 255 in both layers and stays 255.
        s->setOpacity(c.opacity);
        // Additive keeps what is below: red (255, 0, 0) on blue (0, 0, 255) gives (255, 0, 255),
        // where ordinary blending at full opacity would leave plain red.
        s->setBlendMode(c.blend);
        root->addChild(s);
        auto img = testing_support::renderTree(*root, 100, 100, BLUE)->readPixels();
        EXPECT_TRUE(closeTo(pixelAt(*img, 50, 50), c.want)) << c.name << " " << describe(pixelAt(*img, 50, 50));
        // A corner far from the sprite shows that the background is untouched.
        EXPECT_TRUE(closeTo(pixelAt(*img, 5, 5), BLUE)) << c.name;
    }
    // Opacity and colour cascade from the parent.
    auto root = Node::create();
    auto parent = Node::create();
    // The sprite keeps its own full opacity, so only the cascade from this parent can make it
    // vanish.
    parent->setOpacity(0);
    auto s = Sprite::createWithTexture(testing_support::solidTexture(20, 20, WHITE));
    s->setPosition(50, 50);
    parent->addChild(s);
    root->addChild(parent);
    auto img = testing_support::renderTree(*root, 100, 100, BLUE)->readPixels();
    EXPECT_TRUE(closeTo(pixelAt(*img, 50, 50), BLUE));
}

TEST(SpriteDrawTest, TrimmedFramesKeepTheirOriginalSizeAndOffset) {
    // A 10 x 10 picture trimmed out of a 30 x 20 original, moved right by 5 and down by 3 from its centre.
    auto frame = SpriteFrame::create(testing_support::solidTexture(10, 10, RED), Rect(0, 0, 10, 10), false, Vec2(5, -3),
                                     Size(30, 20));
    auto s = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    // Centring leaves (30 - 10) / 2 = 10 and (20 - 10) / 2 = 5 around the trimmed picture; the
    // offset (5, -3) turns that into (15, 2), measured from the bottom-left of the original size.
    EXPECT_EQ(s->getOffsetPosition(), Vec2(15, 2));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 10);
    auto root = Node::create();
    root->addChild(s);
    auto img = testing_support::renderTree(*root, 60, 60)->readPixels();
    EXPECT_TRUE(closeTo(pixelAt(*img, 30, 17), RED));    // 10 + 15 .. 10 + 25, 10 + 2 .. 10 + 12
    // The full original covers x 10 to 40, but the picture itself only starts at x = 25.
    EXPECT_TRUE(closeTo(pixelAt(*img, 20, 17), BLACK));  // trimmed-away part of the original
    EXPECT_TRUE(s->isFrameDisplayed(frame.get()));

    // Flipping mirrors the trim offset inside the original size.
    s->setFlippedX(true);
    // The x offset changes sign, 10 - 5 = 5, while y keeps its 2 because only x is flipped.
    EXPECT_EQ(s->getOffsetPosition(), Vec2(5, 2));
}

TEST(SpriteDrawTest, ATextureLessSpriteIsARectangleOfItsColour) {
    auto s = Sprite::create();
    s->setTextureRect(Rect(0, 0, 30, 10));
    s->setColor(Color3B(0, 255, 0));
    s->setPosition(50, 50);
    s->setRotation(90);  // solid and turned: through triangles
    auto root = Node::create();
    root->addChild(s);
    auto img = testing_support::renderTree(*root, 100, 100)->readPixels();
    // Turned, the 30 x 10 block covers x 45 to 55 and y 35 to 65. Left unturned, it would cover
    // the next point and miss this one, so both results would be reversed.
    EXPECT_TRUE(closeTo(pixelAt(*img, 50, 62), GREEN));
    EXPECT_TRUE(closeTo(pixelAt(*img, 58, 50), BLACK));
}

TEST(SpriteTest, MadeFromFilesFramesAndNames) {
    testing_support::TempDir dir;
    // Lets the test name files without a folder, as the sprite calls below do.
    FileUtils::getInstance().addSearchPath(dir.path());
    auto img = Image::create(16, 8);
    ASSERT_TRUE(img->saveToFile(dir.file("box.png")));

    auto whole = Sprite::create("box.png");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->getContentSize(), Size(16, 8));
    EXPECT_EQ(whole->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    auto part = Sprite::create("box.png", Rect(4, 0, 4, 8));
    EXPECT_EQ(part->getTextureRect(), Rect(4, 0, 4, 8));
    // Both sprites come from the same file and share one texture; the second differs only in its
    // rect.
    EXPECT_EQ(part->getTexture(), whole->getTexture());
    // Failure comes back as a null pointer, so callers have to test the result before using it.
    EXPECT_FALSE(Sprite::create("missing.png"));
    EXPECT_FALSE(Sprite::createWithSpriteFrameName("nothing"));

    // Puts the left 8 x 8 part of the same texture in the cache under a name, which the by-name
    // factory then finds.
    SpriteFrameCache::getInstance().addSpriteFrame(
        SpriteFrame::create(whole->getSpriteFrame()->getTextureRef(), Rect(0, 0, 8, 8)), "left");
    auto named = Sprite::createWithSpriteFrameName("left");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->getContentSize(), Size(8, 8));
    named->setSpriteFrame(std::string("nothing"));  // logged, nothing changes
    EXPECT_EQ(named->getContentSize(), Size(8, 8));

    // A batch node draws its sprites like any parent.
    auto batch = SpriteBatchNode::create("box.png");
    ASSERT_TRUE(batch);
    batch->addChild(named);
    RecordingRenderer rec;
    batch->visit(rec, VisitState{});
    // Just the child is recorded: the batch node itself submits no quad.
    ASSERT_EQ(rec.drawnNodes().size(), 1u);
    EXPECT_EQ(rec.drawnNodes()[0], named.get());

    // These instances last as long as the process; left alone, the search path and cached frames
    // would reach later tests.
    SpriteFrameCache::freeInstance();
    TextureCache::freeInstance();
    FileUtils::freeInstance();
}

TEST(SpriteDrawTest, FramesFromASheetOnDiskDrawUprightWhetherStoredRotatedOrNot) {
    // A 64 x 40 sheet: the quadrant picture upright at (0, 0) and stored rotated at (40, 0).
    auto upright = testing_support::quadrantTexture(40, 20);
    auto rotated = rotatedQuadrantTexture(40, 20);
    // The upright picture takes 40 x 20 pixels and the turned one 20 x 40 beside it. That uses x
    // up to 60 and the full 40 rows.
    auto sheet = Image::create(64, 40);
    // The 64 in the index is the sheet's row length and must match the width it was created with;
    // ox and oy shift the copy.
    auto blit = [&](const Texture2D& t, int ox, int oy) {
        for (int y = 0; y < t.getPixelsHigh(); ++y)
            for (int x = 0; x < t.getPixelsWide(); ++x)
                for (int c = 0; c < 4; ++c)
                    sheet->getData()[((oy + y) * 64 + ox + x) * 4 + c] =
                        t.getPixels()[(y * t.getPixelsWide() + x) * 4 + c];
    };
    blit(*upright, 0, 0);
    blit(*rotated, 40, 0);
    testing_support::TempDir dir;
    ASSERT_TRUE(sheet->saveToFile(dir.file("sheet.png")));
    // Both entries give {40,20} as the frame size, although the turned one fills 20 x 40 pixels in
    // the sheet. The rotated key alone tells the reader to swap the sides, so the two entries must
    // otherwise describe the same picture.
    dir.write("sheet.plist", R"(<plist version="1.0"><dict><key>frames</key><dict>
        <key>up</key><dict><key>frame</key><string>{{0,0},{40,20}}</string><key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/><key>sourceSize</key><string>{40,20}</string></dict>
        <key>turned</key><dict><key>frame</key><string>{{40,0},{40,20}}</string><key>offset</key><string>{0,0}</string>
            <key>rotated</key><true/><key>sourceSize</key><string>{40,20}</string></dict>
        </dict><key>metadata</key><dict><key>format</key><integer>2</integer>
        <key>textureFileName</key><string>sheet.png</string></dict></dict></plist>)");
    FileUtils::getInstance().addSearchPath(dir.path());
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheet.plist"));
    for (const char* name : {"up", "turned"}) {
        auto s = Sprite::createWithSpriteFrameName(name);
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s->getContentSize(), Size(40, 20)) << name;
        s->setPosition(50, 50);
        auto root = Node::create();
        root->addChild(s);
        auto img = testing_support::renderTree(*root, 100, 100)->readPixels();
        testing_support::keepForInspection(*img, std::string("sheet_") + name);
        // One set of colours serves both names, because the way a frame is stored must not be
        // visible.
        expectQuadrants(*img, {RED, GREEN, BLUE, WHITE}, name);
    }
    SpriteFrameCache::freeInstance();
    TextureCache::freeInstance();
    FileUtils::freeInstance();
}
