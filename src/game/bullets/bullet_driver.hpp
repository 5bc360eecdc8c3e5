#pragma once

#include "engine/base/ref.hpp"
#include "engine/base/singleton.hpp"
#include "game/driver/driver_protocol.hpp"

// The level's bullets and bombs. For now only its place in the drivers' life cycle: the game driver
// forwards every step to it.
class BulletDriver : public engine::Ref, public engine::Singleton<BulletDriver>, public DriverProtocol {
public:
    void prepare() override;
    void start() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void clean() override;

    bool isStarted() const { return _started; }
    bool isPaused() const { return _paused; }

private:
    friend class engine::Singleton<BulletDriver>;
    BulletDriver() = default;

    bool _started = false;
    bool _paused = false;
};
