#pragma once

#include "engine/scene/scene.hpp"

namespace desktop {

// The engine showcase: a walking hero from the generated sheet, spinning coins, labels with outline and
// shadow, particle effects, an eased action sequence and a clipped window of moving crates; with the
// demo content present, a mesh skeleton walking on IK legs.
// Needs the sheet's frames in the sprite-frame cache (ShowcaseSheet::generate).
class ShowcaseScene : public engine::Scene {
public:
    static engine::RefPtr<ShowcaseScene> create();
    bool init() override;

protected:
    ShowcaseScene() = default;

private:
    void listenToInput(engine::Node* walker);
};

}  // namespace desktop
