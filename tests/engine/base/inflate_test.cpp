/*
 * Packs text with zlib itself and checks that inflateBytes restores it from both zlib and gzip
 * wrappings. Damaged, oversized or foreign data must yield no result rather than partial output.
 */
#include "engine/base/inflate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

using engine::inflateBytes;

namespace {

// windowBits 15 writes zlib data, 31 gzip.
std::vector<uint8_t> deflateText(const std::string& text, int windowBits) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The buffer is sized for the worst case plus spare room, so a single deflate call with
    // Z_FINISH can complete. The vector is then cut to the bytes really written.
    std::vector<uint8_t> out(deflateBound(&z, text.size()) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

TEST(InflateTest, InflatesGzipAndZlibAndRefusesDamage) {
    std::string text(5000, 'a');
    text += "the end";
    for (int bits : {15, 31}) {
        std::vector<uint8_t> packed = deflateText(text, bits);
        EXPECT_TRUE(engine::looksCompressed(packed.data(), packed.size()));
        auto out = inflateBytes(packed.data(), packed.size(), 1 << 20);
        ASSERT_TRUE(out);
        EXPECT_EQ(std::string(out->begin(), out->end()), text);
        // Truncated, or inflating past the bound, gives none.
        EXPECT_FALSE(inflateBytes(packed.data(), packed.size() / 2, 1 << 20));
        // The text is 5007 bytes long, so a bound of 1000 must stop it, however small the packed
        // input is.
        EXPECT_FALSE(inflateBytes(packed.data(), packed.size(), 1000));
    }
    const uint8_t png[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    EXPECT_FALSE(engine::looksCompressed(png, sizeof png));
    EXPECT_FALSE(inflateBytes(png, sizeof png, 1 << 20));
}
