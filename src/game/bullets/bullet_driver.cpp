#include "game/bullets/bullet_driver.hpp"

void BulletDriver::prepare() { _started = _paused = false; }

void BulletDriver::start() {
    _started = true;
    _paused = false;
}

void BulletDriver::pause() {
    if (_started) _paused = true;
}

void BulletDriver::resume() { _paused = false; }

void BulletDriver::stop() {
    _started = false;
    _paused = false;
}

void BulletDriver::clean() { stop(); }
