#pragma once

#include <string>

#include "app/scene_factory.hpp"

namespace desktop {

// The runner's side of the world and level selection: a plain profile fixture, the selection as the
// first screen, and what a scripted check reads back of the screens and dialogs.
class SelectionRun {
public:
    // Reads a plain JSON profile (amounts as numbers; worlds and achievements as the game saves them)
    // and saves it as the player's profile before the game starts. The reason, empty when it worked.
    static std::string installProfile(const std::string& path);
    // The level selection behind the loading scene with the interface sheets.
    static SceneFactory levelsThroughLoading();
    // The menu as the splash shows it; the run ends when it cannot be built.
    static SceneFactory menu();
    // `"screen":..,"world":..,"level":..,"dialog":..,"alert":..,"gems":..,"unlocked":..` of this frame.
    static std::string fields();
};

}  // namespace desktop
