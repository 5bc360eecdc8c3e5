/*
 * Plays decoded sound chunks on mixer channels and streams one music track from memory, with all
 * state held in Impl. Each load goes through open, so the first one starts the device. An effect
 * passes from its file to a decoded chunk cached by full path, then, for another pitch, to a
 * resampled copy cached beside it, and last to a free channel. Controls such as pause and stop
 * only act on a device that is already open. Chunks and music bytes must outlive their playback,
 * which is why close halts, frees and shuts down in that order.
 */
#include "engine/audio/audio_engine.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"

namespace engine {

namespace {

// Also bounds the ids that stopEffect accepts, since an effect id is its channel number.
constexpr int MIXING_CHANNELS = 32;
constexpr float MIN_PITCH = 0.25f, MAX_PITCH = 4.0f;

float clampUnit(float v, float lo, float hi) {
    // Every comparison with NaN is false, so the negated test catches it where `v < lo` would let
    // it through.
    if (!(v >= lo)) return lo;  // also NaN
    return v > hi ? hi : v;
}

// Rounds to the nearest mixer step: with a maximum of 128, 0.5 becomes 64.
int toMixVolume(float unit) { return static_cast<int>(std::lround(clampUnit(unit, 0, 1) * MIX_MAX_VOLUME)); }

// A copy of a 16-bit chunk played `pitch` times faster, by linear interpolation.
Mix_Chunk* resampleChunk(const Mix_Chunk& src, int channels, float pitch) {
    const auto* in = reinterpret_cast<const Sint16*>(src.abuf);
    // A frame is one sample for each channel. 4000 bytes of 16-bit stereo are 1000 frames, and at
    // pitch 2 they shrink to 500.
    size_t frames = src.alen / (sizeof(Sint16) * channels);
    size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
    // Interpolation needs two neighbouring frames. On null the caller plays the unshifted chunk
    // instead.
    if (frames < 2 || outFrames == 0) return nullptr;
    size_t bytes = outFrames * channels * sizeof(Sint16);
    auto* out = static_cast<Sint16*>(SDL_malloc(bytes));
    if (!out) return nullptr;
    for (size_t i = 0; i < outFrames; ++i) {
        double pos = static_cast<double>(i) * pitch;
        // The cap keeps i0 + 1 inside the input. At pitch 1.5, output frame 3 reads position 4.5,
        // halfway between input frames 4 and 5.
        size_t i0 = std::min(static_cast<size_t>(pos), frames - 2);
        // When slowed down, the last positions lie past the final input frame; the cap repeats
        // that frame instead of extrapolating. With 4 frames at pitch 0.5, output 7 is at position
        // 3.5, so i0 is 2, frac is 1 and frame 3 is used.
        double frac = std::min(pos - static_cast<double>(i0), 1.0);
        for (int c = 0; c < channels; ++c) {
            double a = in[i0 * channels + c], b = in[(i0 + 1) * channels + c];
            out[i * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * frac));
        }
    }
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!chunk) {
        SDL_free(out);
        return nullptr;
    }
    // Mix_FreeChunk releases both buffers with SDL_free because `allocated` is set.
    chunk->allocated = 1;
    chunk->abuf = reinterpret_cast<Uint8*>(out);
    chunk->alen = static_cast<Uint32>(bytes);
    chunk->volume = src.volume;
    return chunk;
}

}  // namespace

struct AudioEngine::Impl {
    bool opened = false;
    bool openFailed = false;  // not retried until `end`
    int frequency = 0, channels = 0;
    Uint16 format = 0;

    std::unordered_map<std::string, Mix_Chunk*> effects;               // by full path
    std::map<std::pair<std::string, int>, Mix_Chunk*> pitchedEffects;  // by full path and pitch in 1/100
    std::unordered_set<std::string> badEffects;  // missing or undecodable: reported once, not retried
    // Kept apart from the mixer, so a volume set before the device opens, or while it is closed,
    // is applied by the next open.
    float effectsVolume = 1.0f;

    Mix_Music* music = nullptr;
    Bytes musicData;  // the music streams from these bytes while it is loaded
    std::string musicPath;
    float musicVolume = 1.0f;

    // A failure undoes the steps already taken and is remembered, so later calls return at once
    // without a second warning.
    bool open() {
        if (opened) return true;
        if (openFailed) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logf(LogLevel::WARNING, "audio: no audio subsystem (%s); sound is off", SDL_GetError());
            openFailed = true;
            return false;
        }
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            logf(LogLevel::WARNING, "audio: no audio device (%s); sound is off", Mix_GetError());
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            openFailed = true;
            return false;
        }
        // Asks for the settings really in use, because pitched and resampleChunk depend on the
        // sample format and channel count.
        Mix_QuerySpec(&frequency, &format, &channels);
        Mix_AllocateChannels(MIXING_CHANNELS);
        // Channel -1 means every allocated channel, so this has to follow Mix_AllocateChannels.
        Mix_Volume(-1, toMixVolume(effectsVolume));
        Mix_VolumeMusic(toMixVolume(musicVolume));
        opened = true;
        return true;
    }

    // Also works when nothing was opened, and a second call finds nothing left to free. Playback
    // stops before the chunks go, and they go before the mixer closes. The volumes are kept, and
    // clearing openFailed lets the next use try the device again.
    void close() {
        if (opened) {
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
        }
        for (auto& [key, chunk] : pitchedEffects) Mix_FreeChunk(chunk);
        pitchedEffects.clear();
        for (auto& [key, chunk] : effects) Mix_FreeChunk(chunk);
        effects.clear();
        badEffects.clear();
        releaseMusic();
        if (opened) {
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        opened = false;
        openFailed = false;
    }

    // The music object reads from musicData, so it must be freed before the bytes are cleared.
    void releaseMusic() {
        if (music) {
            Mix_HaltMusic();
            Mix_FreeMusic(music);
        }
        music = nullptr;
        musicData.clear();
        musicPath.clear();
    }

    Mix_Chunk* loadEffect(const std::string& file) {
        if (!open()) return nullptr;
        const FileUtils& files = FileUtils::getInstance();
        std::string path = files.fullPathForFilename(file);
        if (path.empty()) {
            // Without a path, the name itself is recorded. insert tells whether it is new, which
            // limits the warning to the first request.
            if (badEffects.insert(file).second)
                logf(LogLevel::WARNING, "audio: sound file not found: %s", file.c_str());
            return nullptr;
        }
        if (auto it = effects.find(path); it != effects.end()) return it->second;
        if (badEffects.count(path)) return nullptr;
        std::optional<Bytes> data = files.getDataFromFile(path);
        SDL_RWops* rw =
            data && !data->empty() ? SDL_RWFromConstMem(data->data(), static_cast<int>(data->size())) : nullptr;
        // The 1 makes the mixer close rw, even when decoding fails. The chunk holds its own
        // decoded samples, so `data` may go out of scope afterwards, unlike the music bytes.
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            badEffects.insert(path);
            logf(LogLevel::WARNING, "audio: cannot read or decode %s (%s)", path.c_str(), Mix_GetError());
            return nullptr;
        }
        effects[path] = chunk;
        return chunk;
    }

    Mix_Chunk* pitched(const std::string& file, Mix_Chunk* base, float pitch) {
        // Rounding to hundredths bounds the number of cached copies: 1.237 becomes key 124 and is
        // resampled at 1.24, while 1.004 becomes 100 and plays the base chunk.
        int key = static_cast<int>(std::lround(pitch * 100));
        // resampleChunk reads native 16-bit samples, so with any other device format the effect
        // plays at normal speed.
        if (key == 100 || format != AUDIO_S16SYS || channels <= 0) return base;
        std::string path = FileUtils::getInstance().fullPathForFilename(file);
        auto id = std::make_pair(path, key);
        if (auto it = pitchedEffects.find(id); it != pitchedEffects.end()) return it->second;
        Mix_Chunk* chunk = resampleChunk(*base, channels, static_cast<float>(key) / 100.0f);
        if (!chunk) return base;
        pitchedEffects[id] = chunk;
        return chunk;
    }

    bool loadMusic(const std::string& file) {
        if (!open()) return false;
        const FileUtils& files = FileUtils::getInstance();
        std::string path = files.fullPathForFilename(file);
        if (path.empty()) {
            logf(LogLevel::WARNING, "audio: music file not found: %s", file.c_str());
            return false;
        }
        // Asking for the loaded track again neither reads the file nor disturbs its playback.
        if (music && path == musicPath) return true;
        // The old track goes before the new one is read, so after a failed load no music is
        // loaded.
        releaseMusic();
        std::optional<Bytes> data = files.getDataFromFile(path);
        if (!data || data->empty()) {
            logf(LogLevel::WARNING, "audio: cannot read %s", path.c_str());
            return false;
        }
        // The bytes must reach their final place before rw is made, since rw keeps a pointer into
        // this buffer.
        musicData = std::move(*data);
        SDL_RWops* rw = SDL_RWFromConstMem(musicData.data(), static_cast<int>(musicData.size()));
        music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!music) {
            logf(LogLevel::WARNING, "audio: cannot decode %s (%s)", path.c_str(), Mix_GetError());
            musicData.clear();
            return false;
        }
        musicPath = path;
        return true;
    }
};

namespace {
std::unique_ptr<AudioEngine> g_instance;
}

AudioEngine& AudioEngine::getInstance() {
    if (!g_instance) g_instance.reset(new AudioEngine());
    return *g_instance;
}

// The next getInstance builds a new engine, with both volumes back at 1.
void AudioEngine::freeInstance() { g_instance.reset(); }

AudioEngine::AudioEngine() : _impl(std::make_unique<Impl>()) {}

// Impl has no destructor of its own, so its chunks, music and device have to be released here.
AudioEngine::~AudioEngine() { _impl->close(); }

bool AudioEngine::isAvailable() { return _impl->open(); }

bool AudioEngine::preloadEffect(const std::string& file) { return _impl->loadEffect(file) != nullptr; }

// Frees the pitched copies along with the base chunk. A name that does not resolve gives an empty
// path, which matches no entry.
void AudioEngine::unloadEffect(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    for (auto it = _impl->pitchedEffects.begin(); it != _impl->pitchedEffects.end();) {
        if (it->first.first == path) {
            Mix_FreeChunk(it->second);  // halts the channels playing it first
            it = _impl->pitchedEffects.erase(it);
        } else {
            ++it;
        }
    }
    if (auto it = _impl->effects.find(path); it != _impl->effects.end()) {
        Mix_FreeChunk(it->second);
        _impl->effects.erase(it);
    }
}

// The returned id is a channel number, so it refers to this sound only until the sound ends and
// the mixer reuses the channel.
int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    Mix_Chunk* chunk = _impl->loadEffect(file);
    if (!chunk) return INVALID_ID;
    chunk = _impl->pitched(file, chunk, clampUnit(pitch, MIN_PITCH, MAX_PITCH));
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return INVALID_ID;  // every channel busy
    // Volume belongs to the channel, so each play sets it anew over what the previous sound left.
    // Gain 0.5 at effects volume 0.5 gives 0.25, or 32 of 128.
    Mix_Volume(channel, toMixVolume(clampUnit(gain, 0, 1) * _impl->effectsVolume));
    float p = clampUnit(pan, -1, 1);
    // Equal loudness at the centre: full volume on both sides, the far side fading as the pan moves.
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p)));
    // A pan of 0.5 gives left 128 and right 255.
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    return channel;
}

void AudioEngine::stopEffect(int id) {
    // The range check also stops INVALID_ID, which as -1 would halt every channel.
    if (_impl->opened && id >= 0 && id < MIXING_CHANNELS) Mix_HaltChannel(id);
}

void AudioEngine::pauseAllEffects() {
    // Tests `opened` instead of calling open, so that pausing never starts the device.
    if (_impl->opened) Mix_Pause(-1);
}

void AudioEngine::resumeAllEffects() {
    if (_impl->opened) Mix_Resume(-1);
}

void AudioEngine::stopAllEffects() {
    if (_impl->opened) Mix_HaltChannel(-1);
}

void AudioEngine::setEffectsVolume(float volume) {
    _impl->effectsVolume = clampUnit(volume, 0, 1);
    if (_impl->opened) Mix_Volume(-1, toMixVolume(_impl->effectsVolume));
}

float AudioEngine::getEffectsVolume() const { return _impl->effectsVolume; }

void AudioEngine::preloadBackgroundMusic(const std::string& file) { _impl->loadMusic(file); }

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    // A track that is already loaded is kept, so playing the same file again restarts it without
    // another read.
    if (!_impl->loadMusic(file)) return;
    // Mix_PlayMusic counts plays: -1 repeats forever, 0 plays once.
    if (Mix_PlayMusic(_impl->music, loop ? -1 : 0) != 0)
        logf(LogLevel::WARNING, "audio: cannot play %s (%s)", file.c_str(), Mix_GetError());
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    if (!_impl->opened) return;
    Mix_HaltMusic();
    if (releaseData) _impl->releaseMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    if (_impl->opened) Mix_PauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (_impl->opened) Mix_ResumeMusic();
}

void AudioEngine::rewindBackgroundMusic() {
    if (_impl->opened && _impl->music) Mix_RewindMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() {
    // Mix_PlayingMusic still reports a paused track as playing, hence the separate pause test.
    return _impl->opened && _impl->music && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    _impl->musicVolume = clampUnit(volume, 0, 1);
    if (_impl->opened) Mix_VolumeMusic(toMixVolume(_impl->musicVolume));
}

float AudioEngine::getBackgroundMusicVolume() const { return _impl->musicVolume; }

void AudioEngine::end() { _impl->close(); }

}  // namespace engine
