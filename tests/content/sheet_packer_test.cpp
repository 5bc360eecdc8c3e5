/*
 * Packs small generated pictures into one sheet and checks both the placement and the text written
 * from it. Pictures go through packSheet, which fills a PackedSheet with a texture and frames or
 * returns false with an error; sheetPlist and skeletonAtlas then describe that sheet as text.
 */
#include "sheet_packer.hpp"

#include <gtest/gtest.h>

using namespace contentgen;

namespace {

// A picture transparent but for an opaque block at (x, y, w, h).
Image block(int width, int height, int x, int y, int w, int h) {
    Image img(width, height);
    // Red is i * 7 + j, cut to a byte, so it depends on the source position and a pixel copied
    // from the wrong place can be noticed.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) img.at(i, j)[3] = 255, img.at(i, j)[0] = uint8_t(i * 7 + j);
    return img;
}

}  // namespace

TEST(SheetPackerTest, TrimsAndWritesOffsetsFromTheSourceCentre) {
    PackedSheet sheet;
    std::string error;
    ASSERT_TRUE(packSheet({{"a.png", block(32, 32, 4, 2, 10, 8)}}, 256, true, sheet, error)) << error;
    ASSERT_EQ(sheet.frames.size(), 1u);
    const PackedFrame& f = sheet.frames[0];
    EXPECT_EQ(f.width, 10);
    EXPECT_EQ(f.height, 8);
    EXPECT_EQ(f.trimX, 4);
    EXPECT_EQ(f.trimY, 2);
    const std::string plist = sheetPlist(sheet, "s.png");
    EXPECT_NE(plist.find("<key>a.png</key>"), std::string::npos);
    // Box centre (9, 6) against source centre (16, 16): x −7, and y up +10.
    EXPECT_NE(plist.find("<string>{-7,10}</string>"), std::string::npos);
    // The trimmed box within the source picture, in pixels from its top left, unlike the centre
    // offset above.
    EXPECT_NE(plist.find("<string>{{4,2},{10,8}}</string>"), std::string::npos);
    EXPECT_NE(plist.find("<string>{32,32}</string>"), std::string::npos);
    EXPECT_NE(plist.find("<key>textureFileName</key>\n        <string>s.png</string>"), std::string::npos);
    // The pixels arrive where the frame says.
    EXPECT_EQ(sheet.texture.at(f.x, f.y)[0], uint8_t(4 * 7 + 2));
}

TEST(SheetPackerTest, FramesDoNotOverlapAndStayInside) {
    std::vector<std::pair<std::string, Image>> pics;
    // Widths run from 10 to 40 and heights from 12 to 36. The cycles of 7 and 5 give 35 different
    // sizes, and the last five pictures repeat earlier ones.
    for (int i = 0; i < 40; ++i)
        pics.push_back(
            {"p" + std::to_string(i), block(10 + i % 7 * 5, 12 + i % 5 * 6, 0, 0, 10 + i % 7 * 5, 12 + i % 5 * 6)});
    PackedSheet sheet;
    std::string error;
    ASSERT_TRUE(packSheet(pics, 1024, false, sheet, error)) << error;
    for (size_t i = 0; i < sheet.frames.size(); ++i) {
        const auto& a = sheet.frames[i];
        EXPECT_LE(a.x + a.width, sheet.texture.width);
        EXPECT_LE(a.y + a.height, sheet.texture.height);
        // Starting at i + 1 compares each pair once. Two frames are apart when one ends at or
        // before the other's start on either axis, so touching edges are allowed.
        for (size_t j = i + 1; j < sheet.frames.size(); ++j) {
            const auto& b = sheet.frames[j];
            const bool apart =
                a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
        }
    }
}

TEST(SheetPackerTest, TooLargeForTheLimitFails) {
    PackedSheet sheet;
    std::string error;
    // A block of 300 by 300 can't fit a limit of 256, even after trimming, as it is opaque
    // throughout.
    EXPECT_FALSE(packSheet({{"big", block(300, 300, 0, 0, 300, 300)}}, 256, true, sheet, error));
    EXPECT_FALSE(error.empty());
}

TEST(SheetPackerTest, AtlasListsRegionsWithTheirPlaceAndSize) {
    PackedSheet sheet;
    std::string error;
    ASSERT_TRUE(packSheet({{"head", block(20, 10, 0, 0, 20, 10)}}, 256, false, sheet, error));
    const std::string atlas = skeletonAtlas(sheet, "Hero.png");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test, leading newline included.
    EXPECT_EQ(atlas.rfind("\nHero.png\nsize: ", 0), 0u);
    EXPECT_NE(atlas.find("head\n  rotate: false\n  xy: 2, 2\n  size: 20, 10\n  orig: 20, 10\n  offset: 0, 0\n"),
              std::string::npos);
}
