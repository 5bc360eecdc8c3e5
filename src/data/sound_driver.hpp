#pragma once

#include <string>
#include <unordered_map>

#include "game/driver/driver_protocol.hpp"

// Named sound effects of "sounds-android.edt" and the background music, both obeying the profile's
// sound and music switches. Also one of the game driver's drivers (start, pause, resume, stop).
class SoundDriver : public DriverProtocol {
public:
    static constexpr const char* FILE_NAME = "sounds-android.edt";

    static constexpr const char* JUMP = "jump";
    static constexpr const char* DOUBLEJUMP = "doublejump";
    static constexpr const char* SHURIKEN = "shuriken";
    static constexpr const char* COIN = "coin";
    static constexpr const char* POWER = "power";
    static constexpr const char* DOORBUTTON = "door-button";
    static constexpr const char* PORTALIN = "portalin";
    static constexpr const char* PORTALOUT = "portalout";
    static constexpr const char* STOMP = "stomp";
    static constexpr const char* DIE = "die";
    static constexpr const char* MESSAGE = "msg";
    static constexpr const char* TADA = "tada";
    static constexpr const char* CLICK = "click";
    static constexpr const char* WIN = "win";
    static constexpr const char* LOSE = "lose";
    static constexpr const char* TUKO = "tuko";
    static constexpr const char* BOMB = "bomb";
    static constexpr const char* EXPLOSION = "explosion";
    static constexpr const char* BOSSON = "boss-on";
    static constexpr const char* BABAR1 = "babar1";
    static constexpr const char* BABAR2 = "babar2";

    static SoundDriver* getInstance();
    // Also shuts the audio engine down.
    static void freeInstance();

    // Plays the named effect once when sounds are on; answers the audio engine's play id (invalid when
    // nothing played: sounds off, unknown name, no device).
    int playSound(const std::string& name);
    // Stops and releases the current music, then plays name + ".ogg" looping when music is on.
    void startBgMusic(const std::string& name);
    void pauseBgMusic();
    void resumeBgMusic();
    void stopBgMusic();
    bool isBgMusicPlaying();
    // The file the catalogue gives the name; empty when it has none.
    std::string getSoundFile(const std::string& name) const;

    // DriverProtocol: the level's music follows the level (the game driver starts the world's track).
    void pause() override { pauseBgMusic(); }
    void resume() override { resumeBgMusic(); }
    void stop() override { stopBgMusic(); }

    ~SoundDriver() override;

private:
    SoundDriver() = default;
    void load();

    std::unordered_map<std::string, std::string> _sounds;
};
