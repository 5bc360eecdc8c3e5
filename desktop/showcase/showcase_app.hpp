#pragma once

#include <string>

#include "engine/platform/application.hpp"

namespace desktop {

// The runner's delegate until the game has its own: draws the sheet, then runs the showcase scene.
class ShowcaseApp : public engine::Application {
public:
    // The sheet is written into `workDir` (with a trailing '/').
    explicit ShowcaseApp(std::string workDir) : _workDir(std::move(workDir)) {}

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    std::string _workDir;
};

}  // namespace desktop
