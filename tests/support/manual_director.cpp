/*
 * Replaces the shared director and notification centre with fresh ones for one test, starts a
 * scene and steps time by hand.
 */
#include "tests/support/manual_director.hpp"

#include <cmath>

#include "engine/core/notification_center.hpp"

namespace testing_support {

ManualDirector::ManualDirector(const engine::Size& frame, engine::ResolutionPolicy policy) {
    engine::Director::freeInstance();
    engine::NotificationCenter::freeInstance();
    auto& d = *engine::Director::getInstance();
    d.setFrameSize(frame);
    d.setDesignResolutionSize(960, 640, policy);
    _first = engine::Scene::create();
    d.runWithScene(_first);
}

ManualDirector::~ManualDirector() {
    // Drops this object's hold first, so that it does not keep the scene alive past the director.
    _first = nullptr;
    engine::Director::freeInstance();
    engine::NotificationCenter::freeInstance();
}

void ManualDirector::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) director().step(dt);
}

void ManualDirector::advance(float seconds) {
    // The small allowance absorbs rounding: half a second is 30 frames, but a quotient of
    // 30.000002 would otherwise round up to 31.
    int frames = static_cast<int>(std::ceil(seconds / FRAME - 1e-4));
    step(frames);
}

}  // namespace testing_support
