#include "desktop/runner.hpp"

#include <cstdio>

#include "desktop/runner_options.hpp"

namespace desktop {

int runRunner(const std::string& program, const std::vector<std::string>& args) {
    ParsedOptions parsed = parseRunnerOptions(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), parsed.error.c_str(), runnerUsage(program).c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(runnerUsage(program).c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "%s: the run loop is not built yet\n", program.c_str());
    return 1;
}

}  // namespace desktop
