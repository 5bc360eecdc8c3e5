// Compiled into every test executable: SDL runs without a display or an audio device unless the
// caller chose drivers, so a test started by hand behaves as under ./test.
#include <cstdlib>

namespace {

const bool g_headless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace
