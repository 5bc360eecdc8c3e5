/*
 * Synthesises effects and music from JSON descriptions and checks the samples and the files
 * written from them. The synth functions fill a Samples buffer or return false with an error;
 * writeWav and writeOgg store such a buffer, and the tests read the file back as raw bytes or
 * through vorbisfile.
 */
#include "synth.hpp"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.hpp"

using namespace contentgen;

namespace {

// Parse errors are not reported here, so the literals passed in must be valid JSON.
rapidjson::Document json(const char* text) {
    rapidjson::Document d;
    d.Parse(text);
    return d;
}

// Binary mode keeps the bytes untouched. A file that can't be opened gives an empty string.
std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(SynthTest, EffectHasTheLengthOfItsVoicesAndAPeakBelowClipping) {
    Samples s;
    std::string error;
    ASSERT_TRUE(synthEffect(json(R"({"voices": [{"wave": "square", "from": 400, "length": 0.1},
                                                {"wave": "noise", "start": 0.05, "length": 0.1}]})"),
                            s, error))
        << error;
    // The second voice starts at 0.05 and lasts 0.1, so the effect ends at 0.15, later than the
    // first voice's 0.1.
    EXPECT_EQ(s.size(), size_t(0.15 * SAMPLE_RATE));
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.8f, 0.01f);
}

TEST(SynthTest, BadDescriptionsAreRefused) {
    Samples s;
    std::string error;
    EXPECT_FALSE(synthEffect(json(R"({"voices": []})"), s, error));
    EXPECT_FALSE(synthEffect(json(R"({"voices": [{"wave": "kazoo"}]})"), s, error));
    // Refused for lack of chords; the next one has chords but an unknown scale.
    EXPECT_FALSE(synthMusic(json(R"({"tempo": 120})"), s, error));
    EXPECT_FALSE(synthMusic(json(R"({"chords": [0], "scale": "nope"})"), s, error));
}

TEST(SynthTest, WavHeaderDescribesMono16BitPcm) {
    testing_support::TempDir dir;
    // A hundred samples at two bytes each make 200 bytes after the 44-byte header.
    ASSERT_TRUE(writeWav(dir.file("a.wav"), Samples(100, 0.5f)));
    const std::string b = bytes(dir.file("a.wav"));
    ASSERT_EQ(b.size(), 44u + 200u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(uint8_t(b[22]), 1);  // channels
}

TEST(SynthTest, MusicLoopEncodesToOggThatDecodesToItsLength) {
    Samples s;
    std::string error;
    ASSERT_TRUE(synthMusic(json(R"({"tempo": 120, "chords": [0, 3], "repeats": 1, "seed": 5})"), s, error)) << error;
    // A beat at tempo 120 lasts half a second, so eight beats give four seconds of samples.
    EXPECT_EQ(s.size(), size_t(2 * 4 * 0.5 * SAMPLE_RATE));  // two bars of four beats at 120

    testing_support::TempDir dir;
    ASSERT_TRUE(writeOgg(dir.file("m.ogg"), s));
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(dir.file("m.ogg").c_str(), &vf), 0);
    EXPECT_EQ(ov_info(&vf, -1)->rate, SAMPLE_RATE);
    EXPECT_EQ(ov_pcm_total(&vf, -1), ogg_int64_t(s.size()));
    // Also closes the file that ov_fopen opened, before the directory goes away.
    ov_clear(&vf);

    // Same description, same bytes.
    Samples again;
    // The seed is part of the description, so the buffer and the encoded file must both repeat
    // exactly.
    ASSERT_TRUE(synthMusic(json(R"({"tempo": 120, "chords": [0, 3], "repeats": 1, "seed": 5})"), again, error));
    ASSERT_TRUE(writeOgg(dir.file("m2.ogg"), again));
    EXPECT_EQ(bytes(dir.file("m.ogg")), bytes(dir.file("m2.ogg")));
}
