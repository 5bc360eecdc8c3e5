#pragma once

#include <string>

#include "engine/base/ref.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/scene.hpp"

namespace testing_support {

// A fresh director (and notification centre) driven by hand with a fixed step: made clean on
// construction, freed on destruction.
// Starts a plain scene at once on the 960 x 640 design area (by default shown whole on a frame of the
// same size).
class ManualDirector {
public:
    static constexpr float FRAME = 1.0f / 60;

    ManualDirector() : ManualDirector(engine::Size(960, 640)) {}
    // A frame of another size, fitted by `policy`.
    explicit ManualDirector(const engine::Size& frame,
                            engine::ResolutionPolicy policy = engine::ResolutionPolicy::SHOW_ALL);
    ~ManualDirector();
    ManualDirector(const ManualDirector&) = delete;
    ManualDirector& operator=(const ManualDirector&) = delete;

    engine::Director& director() const { return *engine::Director::getInstance(); }
    // The running scene (the transition while one runs).
    engine::Scene* scene() const { return director().getRunningScene(); }
    // The scene made at construction.
    engine::Scene* firstScene() const { return _first.get(); }

    void step(int frames = 1, float dt = FRAME);
    // Whole frames until at least `seconds` have passed.
    void advance(float seconds);

private:
    engine::RefPtr<engine::Scene> _first;
};

}  // namespace testing_support
