#pragma once

#include "engine/base/geometry.hpp"
#include "engine/core/key_code.hpp"

namespace testing_support {

// Feeds touches and keys to the director as a device would, one frame each: every call queues the
// input and steps one frame (1/60 s) so that it is delivered. Locations are in design units.
class InputInjector {
public:
    explicit InputInjector(bool stepAfterEach = true) : _step(stepAfterEach) {}

    void touchDown(int id, engine::Vec2 at);
    void touchMove(int id, engine::Vec2 to);
    void touchUp(int id, engine::Vec2 at);
    void touchCancel(int id, engine::Vec2 at);
    // Down and up at the same place (two frames).
    void tap(engine::Vec2 at, int id = 0);
    // Down, moves in `steps` even parts, then up.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 4, int id = 0);

    void keyDown(engine::KeyCode key);
    void keyUp(engine::KeyCode key);
    // Pressed and released (two frames).
    void pressKey(engine::KeyCode key);

private:
    void frame();
    bool _step;
};

}  // namespace testing_support
