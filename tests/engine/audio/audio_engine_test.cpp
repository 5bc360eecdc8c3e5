/*
 * Plays generated WAV files through AudioEngine on SDL's dummy driver, so the tests need no sound
 * hardware. The fixture writes two valid tones and one corrupt file and makes them reachable
 * through FileUtils. Each test picks the driver through an environment variable before it asks the
 * engine for anything, then checks the returned ids, the music state and the log. The engine is a
 * singleton and is freed after each test, so the next one opens its device afresh.
 */
#include "engine/audio/audio_engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets/file_utils.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

using engine::AudioEngine;
using engine::FileUtils;

namespace {

// Appends the lowest bytes of v, least significant first, as WAV headers and samples require on
// any host. For example, 0x1234 with two bytes becomes 0x34, then 0x12.
void putLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A mono 16-bit PCM WAV of a sine tone.
std::string sineWav(float seconds, int rate = 22050) {
    // At the default rate, 0.2 seconds gives 4410 frames. With one 16-bit channel, a frame is two
    // bytes, so the sample data takes 8820 bytes.
    int frames = static_cast<int>(seconds * static_cast<float>(rate));
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes. The 36 covers "WAVE" (4), the format chunk
    // with its header (24) and the data chunk's header (8).
    putLE(out, 36 + frames * 2, 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, 1, 2);  // mono
    putLE(out, rate, 4);
    // Bytes per second, followed by bytes per frame and bits per sample. The three must agree with
    // each other and with the samples written below.
    putLE(out, rate * 2, 4);
    putLE(out, 2, 2);
    putLE(out, 16, 2);
    out += "data";
    putLE(out, frames * 2, 4);
    for (int i = 0; i < frames; ++i) {
        // The peak of 8000 stays well inside the 16-bit range. The cast to unsigned below keeps
        // the two's complement bits of negative samples.
        auto s = static_cast<int16_t>(8000 * std::sin(i * 0.05));
        putLE(out, static_cast<uint16_t>(s), 2);
    }
    return out;
}

// Points SDL at an audio driver for the test's lifetime.
class ScopedAudioDriver {
public:
    explicit ScopedAudioDriver(const char* name) {
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid after setenv.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) _old = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~ScopedAudioDriver() {
        // An empty saved value means the variable was unset before, so it is removed again. A
        // variable that was set but empty is treated the same way.
        if (_old.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", _old.c_str(), 1);
    }

private:
    std::string _old;
};

class AudioEngineTest : public testing::Test {
protected:
    void SetUp() override {
        dir.write("sfx/click.wav", sineWav(0.2f));
        dir.write("music/theme.wav", sineWav(1.0f));
        dir.write("sfx/broken.wav", "RIFF not really a wave");
        FileUtils::getInstance().addSearchPath(dir.path());
    }
    void TearDown() override {
        // Freed after every test, so that a device opened under one driver is not carried into a
        // test that names another.
        AudioEngine::freeInstance();
        FileUtils::freeInstance();
    }
    testing_support::TempDir dir;
};

}  // namespace

TEST_F(AudioEngineTest, PlaysEffectsWithPitchPanAndGainOnTheDummyDevice) {
    // Must come before the first use of the engine, because SDL reads the variable when its audio
    // starts.
    ScopedAudioDriver driver("dummy");
    auto& audio = AudioEngine::getInstance();
    ASSERT_TRUE(audio.isAvailable());
    EXPECT_TRUE(audio.preloadEffect("sfx/click.wav"));
    EXPECT_NE(audio.playEffect("sfx/click.wav"), AudioEngine::INVALID_ID);
    EXPECT_NE(audio.playEffect("sfx/click.wav", false, 2.0f, -1.0f, 0.5f), AudioEngine::INVALID_ID);
    // A looping effect would not end by itself; stopAllEffects() below has to end it.
    EXPECT_NE(audio.playEffect("sfx/click.wav", true, 0.5f, 1.0f, 1.0f), AudioEngine::INVALID_ID);
    // Out-of-range and non-numbers are clamped, not refused.
    EXPECT_NE(audio.playEffect("sfx/click.wav", false, NAN, 7.0f, -3.0f), AudioEngine::INVALID_ID);
    audio.stopAllEffects();
    audio.unloadEffect("sfx/click.wav");
    EXPECT_NE(audio.playEffect("sfx/click.wav"), AudioEngine::INVALID_ID);  // loads again on demand
}

TEST_F(AudioEngineTest, MissingOrCorruptFilesPlayNothing) {
    ScopedAudioDriver driver("dummy");
    auto& audio = AudioEngine::getInstance();
    testing_support::LogCapture log;
    EXPECT_FALSE(audio.preloadEffect("sfx/missing.wav"));
    EXPECT_FALSE(audio.preloadEffect("sfx/broken.wav"));
    EXPECT_EQ(audio.playEffect("sfx/broken.wav"), AudioEngine::INVALID_ID);
    EXPECT_EQ(audio.playEffect("sfx/missing.wav"), AudioEngine::INVALID_ID);
    // The corrupt file was requested twice, once by preload and once by play, yet it is logged
    // once. A game that plays a bad effect every frame would otherwise flood the log.
    EXPECT_EQ(log.count("broken.wav"), 1);  // reported once, not on every play
    EXPECT_EQ(log.count("missing.wav"), 1);
    audio.playBackgroundMusic("music/missing.ogg", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Stopping the invalid id, or an id that was never handed out, must be a harmless no-op, since
    // callers may pass on the result of a failed play.
    audio.stopEffect(AudioEngine::INVALID_ID);
    audio.stopEffect(12345);
}

TEST_F(AudioEngineTest, BackgroundMusicPlaysPausesResumesAndStops) {
    ScopedAudioDriver driver("dummy");
    auto& audio = AudioEngine::getInstance();
    audio.playBackgroundMusic("music/theme.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("music/theme.wav", true);  // the kept track restarts
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Passing true also gives up the loaded track, unlike the plain stop above, after which the
    // track could be restarted.
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();  // nothing left to resume
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, EndClosesTheDeviceAndALaterCallOpensItAgain) {
    ScopedAudioDriver driver("dummy");
    auto& audio = AudioEngine::getInstance();
    audio.playBackgroundMusic("music/theme.wav", true);
    audio.playEffect("sfx/click.wav");
    // Called while music and an effect are still playing, so closing has to cope with active
    // sounds.
    audio.end();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.end();  // twice is harmless
    audio.playBackgroundMusic("music/theme.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_NE(audio.playEffect("sfx/click.wav"), AudioEngine::INVALID_ID);
}

TEST_F(AudioEngineTest, WithoutADeviceEverythingIsSilentAndNothingFails) {
    // SDL has no driver by this name, so opening the device fails as it would on a machine without
    // audio.
    ScopedAudioDriver driver("no-such-audio-driver");
    auto& audio = AudioEngine::getInstance();
    EXPECT_FALSE(audio.isAvailable());
    EXPECT_FALSE(audio.preloadEffect("sfx/click.wav"));
    // Callers get the invalid id instead of an error, and the control calls below must all accept
    // the absence of a device.
    EXPECT_EQ(audio.playEffect("sfx/click.wav", true, 2, 1, 1), AudioEngine::INVALID_ID);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    audio.setEffectsVolume(0.5f);
    audio.playBackgroundMusic("music/theme.wav", true);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.rewindBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic(true);
    audio.unloadEffect("sfx/click.wav");
    audio.end();
    EXPECT_FALSE(audio.isAvailable());
}
