// Compiled into every test executable: SDL runs without a display or an audio device unless the
// caller chose drivers, so a test started by hand behaves as under ./test. At exit, entity-core
// objects still alive are reported: they live in slab memory, where LeakSanitizer cannot see them.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" size_t platformer_slab_live_blocks() __attribute__((weak));

namespace {

void reportLiveSlabBlocks() {
    if (!platformer_slab_live_blocks) return;
    const size_t live = platformer_slab_live_blocks();
    if (live == 0) return;
    std::fprintf(stderr, "slab leak check: %zu entity-core object(s) still alive at exit\n", live);
    std::fflush(stderr);
    std::_Exit(1);
}

const bool g_headless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::atexit(reportLiveSlabBlocks);
    return true;
}();

}  // namespace
