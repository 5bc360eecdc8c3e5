#pragma once

#include <string>
#include <vector>

namespace desktop {

// The whole runner: reads the command line, prepares the directories, seeds the random source and runs the
// application delegate headless or in a window. Answers the process exit code.
int runRunner(const std::string& program, const std::vector<std::string>& args);

}  // namespace desktop
