/*
 * Runs the program frame by frame, either at a fixed step into a software surface or in real time
 * in an SDL window. Both loops create the renderer, then the director scope, then launch the
 * program, and leave in the reverse order. Each frame delivers scripted input, calls the frame
 * hook, steps the director and may save a screenshot. The shared exit request is cleared before
 * launch and read by the loop condition, so a request made in mid-frame lets that frame finish.
 */
#include "engine/platform/run_loop.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "engine/platform/sdl_event_translator.hpp"
#include "engine/render/software_renderer.hpp"
#include "engine/render/window_renderer.hpp"

namespace engine {

namespace {

// The sort is stable, so events scripted for the same frame keep their order and a press stays
// ahead of its release.
std::vector<ScriptedInput> inFrameOrder(std::vector<ScriptedInput> input) {
    std::stable_sort(input.begin(), input.end(),
                     [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; });
    return input;
}

// Screenshots and scripted input, shared by both loops.
class FrameTasks {
public:
    // Holds a reference to the settings, which must outlive this object; only the input list is
    // copied, to be sorted.
    explicit FrameTasks(const RunSettings& settings) : _settings(settings), _input(inFrameOrder(settings.input)) {
        if (_settings.screenshotEvery > 0 && !_settings.screenshotDir.empty())
            FileUtils::getInstance().createDirectory(_settings.screenshotDir);
    }

    // Takes every event due by now, so one scripted for a negative frame still arrives before
    // frame 0. _next only moves forward, and each event is delivered once.
    void beforeFrame(int frame) {
        while (_next < _input.size() && _input[_next].frame <= frame) deliverInput(_input[_next++].event);
        if (_settings.onFrame) _settings.onFrame(frame);
    }

    // False when a screenshot could not be written.
    bool afterFrame(int frame, SoftwareRenderer& renderer) {
        if (_settings.screenshotEvery <= 0 || _settings.screenshotDir.empty()) return true;
        // Frames count from 0 but files from 1: with a screenshot every 30 frames, the first is
        // taken after frame 29 and named frame_00030.png.
        if ((frame + 1) % _settings.screenshotEvery != 0) return true;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05d.png", frame + 1);
        std::string dir = _settings.screenshotDir;
        if (dir.back() != '/') dir += '/';
        return save(renderer, dir + name);
    }

    // With no path set there is nothing to write, and that counts as success.
    bool finish(SoftwareRenderer& renderer) {
        return _settings.screenshot.empty() || save(renderer, _settings.screenshot);
    }

private:
    static bool save(SoftwareRenderer& renderer, const std::string& path) {
        if (renderer.saveScreenshot(path)) return true;
        logf(LogLevel::ERROR, "cannot write the screenshot %s", path.c_str());
        return false;
    }

    const RunSettings& _settings;
    std::vector<ScriptedInput> _input;
    size_t _next = 0;
};

// Sets up the director for a frame of the given size and frees it when the run ends.
class DirectorScope {
public:
    // Declare it after the renderer, so that it is destroyed first and the director never holds a
    // dead renderer.
    DirectorScope(const RunSettings& settings, Renderer* renderer) : _director(Director::getInstance()) {
        _director->setFrameSize(Size(static_cast<float>(settings.width), static_cast<float>(settings.height)));
        _director->setAnimationInterval(RunLoop::FIXED_STEP);
        _director->setRenderer(renderer);
    }
    ~DirectorScope() {
        _director->setRenderer(nullptr);
        Director::freeInstance();
    }
    Director& operator*() const { return *_director; }
    Director* operator->() const { return _director; }

private:
    Director* _director;
};

// -1 means no exit was asked for; 0 and above is the code to return.
int requestedExit = -1;

}  // namespace

// A negative code would read as no request and the run would go on, so it becomes 0.
void RunLoop::requestExit(int code) { requestedExit = code < 0 ? 0 : code; }

bool RunLoop::hasDisplay() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 && *x11) || (wayland && *wayland);
}

int RunLoop::runHeadless(Application& app, const RunSettings& settings) {
    std::unique_ptr<SoftwareRenderer> renderer = SoftwareRenderer::create(settings.width, settings.height);
    if (!renderer) {
        logf(LogLevel::ERROR, "cannot make a %dx%d software surface", settings.width, settings.height);
        return 1;
    }
    // Cleared before launch so that a code left by an earlier run has no effect, while a request
    // made during launch still counts and skips the frame loop.
    requestedExit = -1;
    DirectorScope director(settings, renderer.get());
    if (!app.applicationDidFinishLaunching()) return 1;
    FrameTasks tasks(settings);
    bool written = true;
    for (int frame = 0; requestedExit < 0 && (settings.frames < 0 || frame < settings.frames); ++frame) {
        tasks.beforeFrame(frame);
        director->step(FIXED_STEP);
        // afterFrame stands on the left of && so that later screenshots are still tried after one
        // has failed.
        written = tasks.afterFrame(frame, *renderer) && written;
    }
    written = tasks.finish(*renderer) && written;
    // A code the program asked for wins over a failed screenshot.
    if (requestedExit >= 0) return requestedExit;
    return written ? 0 : 1;
}

int RunLoop::runWindowed(Application& app, const RunSettings& settings) {
    // Touches arrive as finger events and clicks as mouse events; SDL's copies of each would double them.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    std::unique_ptr<WindowRenderer> renderer = WindowRenderer::create(settings.title, settings.width, settings.height);
    if (!renderer) {
        // Falling back to an endless headless run would look like a hang; say so and stop.
        logError("no window can be opened; run with --headless to draw without a display");
        return 1;
    }
    requestedExit = -1;
    DirectorScope director(settings, renderer.get());
    if (!app.applicationDidFinishLaunching()) return 1;
    FrameTasks tasks(settings);
    SdlEventTranslator translator;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = true;
    for (int frame = 0; running && requestedExit < 0 && (settings.frames < 0 || frame < settings.frames);) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            for (const PlatformEvent& e : translator.translate(event, settings.width, settings.height)) {
                switch (e.kind) {
                    case PlatformEvent::Kind::INPUT: deliverInput(e.input); break;
                    case PlatformEvent::Kind::ENTER_BACKGROUND: app.applicationDidEnterBackground(); break;
                    case PlatformEvent::Kind::ENTER_FOREGROUND: app.applicationWillEnterForeground(); break;
                    case PlatformEvent::Kind::QUIT: running = false; break;
                }
            }
        }
        // A quit ends the run before another frame is stepped.
        if (!running) break;
        if (!director->isAnimating()) {  // in the background: wait for the window to come back
            // With a null event SDL leaves what arrived in the queue for the poll above. Resetting
            // the clock keeps the time away out of the next step, and paused rounds do not count
            // as frames.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        // Time runs from the start of one frame to the start of the next; a gap of 2 s is stepped
        // as 0.25 s.
        Uint64 now = SDL_GetPerformanceCounter();
        // A stall (a dragged window, a debugger) must not become one huge step.
        float dt = static_cast<float>(std::min(0.25, static_cast<double>(now - last) / frequency));
        last = now;
        tasks.beforeFrame(frame);
        director->step(dt);  // draws and presents
        tasks.afterFrame(frame, *renderer);
        ++frame;
        // Without vsync nothing else holds the pace, so the rest of the interval is slept away: 5
        // ms spent of 16.67 leaves a delay of 11 ms, rounded down.
        if (!renderer->isVsync()) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
            double interval = director->getAnimationInterval();
            if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000));
        }
    }
    const bool written = tasks.finish(*renderer);
    if (requestedExit >= 0) return requestedExit;
    return written ? 0 : 1;
}

}  // namespace engine
