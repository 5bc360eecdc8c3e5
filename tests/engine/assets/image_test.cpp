/*
 * Checks decoding, encoding and loading of images, mostly from bytes built in memory. Helpers
 * supply a test pattern, collect encoder output and forge PNG headers; the tests feed these to
 * Image and compare sizes and pixels. Refused input must leave an existing image unchanged. The
 * last tests also go through FileUtils and the texture cache, both shared objects that are freed
 * at the end of the test that used them.
 */
#include "engine/assets/image.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <zlib.h>

#include <filesystem>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/texture_cache.hpp"
#include "tests/support/temp_dir.hpp"

using engine::Image;

namespace {

// Builds tightly packed RGBA rows in which each channel follows its own rule, so swapped channels
// or axes show up. Pixel (3, 2) becomes 48, 32, 255, 252. Red and green repeat once a side exceeds
// 16.
std::vector<uint8_t> checkerPixels(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 16);
            p[1] = static_cast<uint8_t>(y * 16);
            p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = static_cast<uint8_t>(255 - x);
        }
    return px;
}

// Write callback for stb: ctx is the output vector. Encoded data may arrive in several pieces, so
// each is added at the end.
void append(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A valid PNG header announcing a picture of the given size, followed by no usable data.
std::vector<uint8_t> pngHeaderOnly(uint32_t w, uint32_t h) {
    // The signature is followed by the chunk length, 13: two four-byte sides plus the five single
    // bytes added below.
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the highest byte first.
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    // Bit depth 8 and colour type 6, which is RGBA, then the default compression and filter
    // methods and no interlacing.
    for (uint8_t v : {8, 6, 0, 0, 0}) b.push_back(v);
    for (int i = 0; i < 4; ++i) b.push_back(0);  // CRC, unchecked by the reader
    return b;
}

}  // namespace

TEST(ImageTest, PngRoundTripKeepsEveryPixelAndAlpha) {
    // Unequal sides reveal a mix-up of width and height, and the varying alpha reveals any step
    // that multiplies it into the colours or drops it.
    auto src = Image::createWithPixels(12, 7, checkerPixels(12, 7));
    ASSERT_TRUE(src);
    auto png = src->encodePNG();
    ASSERT_FALSE(png.empty());
    auto back = Image::create();
    ASSERT_TRUE(back->initWithImageData(png.data(), png.size()));
    EXPECT_EQ(back->getWidth(), 12);
    EXPECT_EQ(back->getHeight(), 7);
    EXPECT_EQ(back->getData(), src->getData());
    EXPECT_EQ(back->pixelAt(3, 2), src->pixelAt(3, 2));
    // Columns run from 0 to 11, so x = 12 is the first one outside; it reads as 0 instead of
    // wrapping into the next row.
    EXPECT_EQ(back->pixelAt(12, 0), 0u);  // outside
}

TEST(ImageTest, DecodesJpeg) {
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200;  // reddish
    std::vector<uint8_t> jpg;
    ASSERT_TRUE(stbi_write_jpg_to_func(append, &jpg, 16, 16, 3, rgb.data(), 95));
    auto img = Image::create();
    ASSERT_TRUE(img->initWithImageData(jpg.data(), jpg.size()));
    EXPECT_EQ(img->getWidth(), 16);
    uint32_t p = img->pixelAt(8, 8);
    // pixelAt packs red into the top byte and alpha into the lowest. JPEG is lossy, hence the
    // margin of 6 around 200.
    EXPECT_NEAR(static_cast<int>(p >> 24), 200, 6);
    // JPEG carries no alpha, so the decoder has to fill it in.
    EXPECT_EQ(p & 0xff, 0xffu);  // opaque
}

TEST(ImageTest, BadDataFailsAndLeavesTheImageAsItWas) {
    auto good = Image::createWithPixels(4, 4, checkerPixels(4, 4));
    auto png = good->encodePNG();
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<uint8_t> rgb(16 * 16 * 3, 90), jpg;
    stbi_write_jpg_to_func(append, &jpg, 16, 16, 3, rgb.data(), 90);
    std::vector<uint8_t> truncatedJpeg(jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() * 3 / 4));
    std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"garbage", garbage},
        {"truncated", truncated},
        {"truncated jpeg", truncatedJpeg},
        {"too wide", pngHeaderOnly(Image::MAX_SIDE + 1, 4)},
        {"too high", pngHeaderOnly(4, 100000)},
    };
    for (const Case& c : cases) {
        // Every case starts from a valid 4 × 4 picture, so a decoder that changed size or pixels
        // before noticing the error would be caught. In the empty case the data pointer may be
        // null, with a size of 0.
        auto img = Image::createWithPixels(4, 4, checkerPixels(4, 4));
        EXPECT_FALSE(img->initWithImageData(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(img->getWidth(), 4) << c.name;
        EXPECT_EQ(img->getData(), good->getData()) << c.name;
    }
    EXPECT_FALSE(Image::create(Image::MAX_SIDE + 1, 1));
    EXPECT_FALSE(Image::create(0, 5));
    // A 2 × 2 picture needs 2 × 2 × 4 = 16 bytes, so three are refused.
    EXPECT_FALSE(Image::createWithPixels(2, 2, std::vector<uint8_t>(3)));
}

TEST(ImageTest, SavesAndLoadsThroughFileUtils) {
    testing_support::TempDir dir;
    auto& fu = engine::FileUtils::getInstance();
    fu.addSearchPath(dir.path());
    auto img = Image::createWithPixels(5, 3, checkerPixels(5, 3));
    // Saving takes a full path, while loading below finds the bare name through the search path.
    ASSERT_TRUE(img->saveToFile(dir.file("shot.png")));
    auto back = Image::create();
    ASSERT_TRUE(back->initWithImageFile("shot.png"));
    EXPECT_EQ(back->getData(), img->getData());
    EXPECT_FALSE(Image::create()->initWithImageFile("missing.png"));
    engine::FileUtils::freeInstance();
}

TEST(ImageTest, TextureCacheLoadsThroughARelativeSearchPath) {
    testing_support::TempDir dir;
    auto img = Image::createWithPixels(5, 3, checkerPixels(5, 3));
    std::filesystem::create_directory(dir.file("sub"));
    ASSERT_TRUE(img->saveToFile(dir.file("sub/tile.png")));
    const std::string cwd = std::filesystem::current_path().string();
    // The search path added next is relative, so it only leads to the picture while this is the
    // working directory.
    std::filesystem::current_path(dir.path());
    engine::FileUtils::getInstance().addSearchPath("sub");
    auto texture = engine::TextureCache::getInstance().addImage("tile.png");
    // Restored before the assertion, which returns from the test on failure and would leave later
    // tests in the wrong directory.
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelsWide(), 5);
    engine::TextureCache::freeInstance();
    engine::FileUtils::freeInstance();
}

TEST(ImageTest, APngWhosePixelDataOutgrowsItsHeaderIsRefused) {
    // A 1 × 1 picture whose compressed data inflates to 16 MiB: a decompression bomb.
    std::vector<uint8_t> zeros(16u << 20, 0);
    // Passed in as the buffer's capacity and overwritten by compress2 with the length really used,
    // which is why the vector is shrunk afterwards.
    uLongf packedSize = compressBound(zeros.size());
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, zeros.data(), zeros.size(), 9), Z_OK);
    packed.resize(packedSize);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one PNG chunk: length, four-letter type, body and checksum. The length counts the
    // body alone.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& body) {
        const uint32_t n = static_cast<uint32_t>(body.size());
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(n >> shift));
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), body.begin(), body.end());
        uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(type), 4));
        crc = static_cast<uint32_t>(crc32(crc, body.data(), static_cast<uInt>(body.size())));
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(crc >> shift));
    };
    // One RGBA pixel with 8 bits per channel inflates to 5 bytes, a filter byte and four channels,
    // whereas the data chunk below holds 16,777,216.
    chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
    chunk("IDAT", packed);
    chunk("IEND", {});
    EXPECT_FALSE(Image::create()->initWithImageData(png.data(), png.size()));

    // The same picture with honest data decodes.
    auto honest = Image::createWithPixels(1, 1, {1, 2, 3, 4})->encodePNG();
    EXPECT_TRUE(Image::create()->initWithImageData(honest.data(), honest.size()));
}
