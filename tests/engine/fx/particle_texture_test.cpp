/*
 * Checks where a particle system gets its texture: from an image file beside its description, or
 * from image data embedded in it as base64, gzipped or plain. The helpers chain together to build
 * such descriptions: pngOf encodes an image, gzip may pack it, base64 turns it into text and
 * particlePlist puts that into the XML. The fixture offers a temporary directory as a search path,
 * and the tests write files there and load them through ParticleSystem::create. The texture cache
 * and file utilities are shared singletons, so they are freed after each test.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/render/recording_renderer.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

using engine::FileUtils;
using engine::ParticleSystem;
using engine::RefPtr;

namespace {

std::string pngOf(int w, int h) {
    auto image = engine::Image::create(w, h);
    for (auto& byte : image->getData()) byte = 255;
    auto bytes = image->encodePNG();
    return std::string(bytes.begin(), bytes.end());
}

std::string gzip(const std::string& data) {
    z_stream z{};
    // Window bits of 31 are 15 for the largest window plus 16, which asks zlib for a gzip header
    // and trailer in place of its own.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the settings made by deflateInit2, so it comes second. A buffer of
    // that size lets a single deflate call with Z_FINISH take the whole input.
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case; without the cut, zero bytes would trail the gzip
    // stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Turns each 3 bytes into 4 characters and pads a short last group. For "hi" n is 0x686900, whose
// 6-bit parts 26, 6 and 36 give "aGk", and the missing third byte gives "=". Empty input gives
// empty text.
std::string base64(const std::string& data) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        // Going through uint8_t matters where char is signed: a byte such as 0x89, the first of a
        // PNG, would otherwise spread ones over the higher bits.
        uint32_t n = static_cast<uint8_t>(data[i]) << 16;
        if (i + 1 < data.size()) n |= static_cast<uint8_t>(data[i + 1]) << 8;
        if (i + 2 < data.size()) n |= static_cast<uint8_t>(data[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < data.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? alphabet[n & 63] : '=';
        // A line is 76 characters plus its newline, 77 in all. The first break comes at size 76
        // and the next at 153, since 153 % 77 is 76 again.
        if (out.size() % 77 == 76) out += '\n';  // designers' files wrap their data
    }
    return out;
}

// Both arguments go into the XML unescaped, so they must not contain characters such as < or &.
// The output of base64 never does.
std::string particlePlist(const std::string& textureName, const std::string& imageData) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>maxParticles</key><integer>20</integer>
<key>particleLifespan</key><real>1</real>
<key>duration</key><real>-1</real>
<key>startParticleSize</key><real>8</real>
<key>emitterType</key><integer>0</integer>
<key>textureFileName</key><string>)" +
           textureName + "</string><key>textureImageData</key><string>" + imageData + "</string></dict></plist>";
}

class ParticleTextureTest : public testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance().addSearchPath(dir.path()); }
    void TearDown() override {
        engine::TextureCache::freeInstance();
        FileUtils::freeInstance();
    }
    // As a fixture member it outlives TearDown, so the directory object still exists while the
    // singletons using its path are freed.
    testing_support::TempDir dir;
};

}  // namespace

TEST_F(ParticleTextureTest, LoadsTheTextureFileBesideTheDescription) {
    // The description names just spark.png, without fx/, so finding it depends on looking in the
    // description's own directory.
    dir.write("fx/spark.png", pngOf(4, 2));
    dir.write("fx/spark.plist", particlePlist("spark.png", ""));
    RefPtr<ParticleSystem> system = ParticleSystem::create("fx/spark.plist");
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getTotalParticles(), 20);
    ASSERT_TRUE(system->getTexture());
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 4);

    // 20 particles over 1 s of life is 20 per second, so half a second leaves several to draw.
    system->update(0.5f);
    engine::RecordingRenderer renderer;
    system->visit(renderer, engine::VisitState{});
    ASSERT_FALSE(renderer.entries().empty());
    EXPECT_EQ(renderer.entries()[0].quad.texture, system->getTexture());
    EXPECT_EQ(renderer.entries()[0].quad.textureRect, engine::Rect(0, 0, 4, 2));
}

TEST_F(ParticleTextureTest, DecodesEmbeddedImagesGzippedOrPlain) {
    struct Case {
        const char* name;
        std::string data;
    };
    // Only the plist gets written, not an image of that name, so a texture can come only from the
    // embedded data.
    const Case cases[] = {{"gzipped.png", base64(gzip(pngOf(3, 3)))}, {"plain.png", base64(pngOf(5, 5))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(std::string("fx/") + c.name + ".plist", particlePlist(c.name, c.data));
        RefPtr<ParticleSystem> system = ParticleSystem::create(std::string("fx/") + c.name + ".plist");
        ASSERT_TRUE(system);
        ASSERT_TRUE(system->getTexture());
        // A second emitter from the same description shares the decoded texture.
        RefPtr<ParticleSystem> again = ParticleSystem::create(std::string("fx/") + c.name + ".plist");
        // Compares the texture objects themselves, not their contents.
        EXPECT_EQ(again->getTexture(), system->getTexture());
    }
}

TEST_F(ParticleTextureTest, BadTexturesOrDescriptionsLeaveNoTextureOrNoSystem) {
    testing_support::LogCapture log;
    dir.write("fx/garbage.plist", particlePlist("missing.png", base64("this is not an image")));
    // 32 MiB of zeros deflate at roughly a thousand to one, so a small description unpacks to
    // something huge.
    dir.write("fx/bomb.plist", particlePlist("bomb.png", base64(gzip(std::string(32u << 20, '\0')))));
    // The name climbs out of fx and out of the temporary directory above it.
    dir.write("fx/escape.plist", particlePlist("../../secret.png", ""));
    dir.write("fx/broken.plist", "<plist><dict><key>maxParticles</key>");
    dir.write("fx/list.plist", "<plist><array/></plist>");
    // A bad texture costs only the texture: the system is still created. A description that is cut
    // off, has an array at its root or does not exist gives no system at all, as checked further
    // down.
    for (const char* name : {"fx/garbage.plist", "fx/bomb.plist", "fx/escape.plist"}) {
        RefPtr<ParticleSystem> system = ParticleSystem::create(name);
        ASSERT_TRUE(system) << name;
        EXPECT_FALSE(system->getTexture()) << name;
    }
    EXPECT_TRUE(log.contains("refused"));
    EXPECT_FALSE(ParticleSystem::create("fx/broken.plist"));
    EXPECT_FALSE(ParticleSystem::create("fx/list.plist"));
    EXPECT_FALSE(ParticleSystem::create("fx/none.plist"));
}
