/*
 * Maps effect names to sound files and passes play requests to the audio engine after asking the
 * profile whether sound or music is on. The first getInstance builds the single instance, reads
 * the encrypted catalogue and preloads its files; playSound then only looks names up. Destroying
 * the instance ends the audio engine, and a later getInstance builds and loads a new one.
 */
#include "data/sound_driver.hpp"

#include <memory>

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/profile_manager.hpp"
#include "engine/audio/audio_engine.hpp"

namespace {
std::unique_ptr<SoundDriver>& instance() {
    static std::unique_ptr<SoundDriver> driver;
    return driver;
}
}  // namespace

SoundDriver* SoundDriver::getInstance() {
    if (!instance()) {
        instance().reset(new SoundDriver());
        instance()->load();
    }
    return instance().get();
}

void SoundDriver::freeInstance() { instance().reset(); }

SoundDriver::~SoundDriver() { engine::AudioEngine::getInstance().end(); }

void SoundDriver::load() {
    DataValue root;
    Lirana::DataUtils::readContentEncrypted(GameConfig::getDataKey(), FILE_NAME, root);
    for (const auto& [name, file] : root.asValueMap()) {
        // An entry that is not a string is dropped, so playSound later treats its name as unknown.
        if (!file.isString()) continue;
        _sounds[name] = file.asString();
        engine::AudioEngine::getInstance().preloadEffect(file.asString());
    }
}

std::string SoundDriver::getSoundFile(const std::string& name) const {
    auto it = _sounds.find(name);
    return it == _sounds.end() ? std::string() : it->second;
}

int SoundDriver::playSound(const std::string& name) {
    if (!ProfileManager::getInstance()->getSounds()) return engine::AudioEngine::INVALID_ID;
    auto it = _sounds.find(name);
    if (it == _sounds.end()) return engine::AudioEngine::INVALID_ID;
    return engine::AudioEngine::getInstance().playEffect(it->second, false, 1.0f, 0.0f, 1.0f);
}

void SoundDriver::startBgMusic(const std::string& name) {
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    audio.stopBackgroundMusic(true);
    // This class reads the music switch only here, after the old track has stopped: with music off
    // the call leaves silence, and turning the switch on later starts nothing by itself. The name
    // is a file stem, not a catalogue key: "boss" plays "boss.ogg".
    if (ProfileManager::getInstance()->getMusic()) audio.playBackgroundMusic(name + ".ogg", true);
}

void SoundDriver::pauseBgMusic() { engine::AudioEngine::getInstance().pauseBackgroundMusic(); }
void SoundDriver::resumeBgMusic() { engine::AudioEngine::getInstance().resumeBackgroundMusic(); }
void SoundDriver::stopBgMusic() { engine::AudioEngine::getInstance().stopBackgroundMusic(false); }
bool SoundDriver::isBgMusicPlaying() { return engine::AudioEngine::getInstance().isBackgroundMusicPlaying(); }
