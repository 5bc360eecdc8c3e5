#pragma once

#include <memory>
#include <string>

namespace engine {

// Sound effects and one background music track on SDL_mixer. Files are found through FileUtils.
// Without an audio device every call is silent: loads answer false, plays answer INVALID_ID,
// and nothing fails. The device is opened on first use; `end` closes it and a later call opens it again.
class AudioEngine {
public:
    static constexpr int INVALID_ID = -1;

    static AudioEngine& getInstance();
    static void freeInstance();

    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Whether a device is open (opening it if needed).
    bool isAvailable();

    // --- effects ---
    bool preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    // pitch: playback speed (clamped to 0.25..4); pan: -1 left .. 1 right; gain: 0..1.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
    void stopEffect(int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;

    // --- background music ---
    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    // Stopping keeps the loaded track for a quick restart unless asked to release it.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    // Playing and not paused.
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    // Stops everything, frees every sound and closes the device.
    void end();

private:
    AudioEngine();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
