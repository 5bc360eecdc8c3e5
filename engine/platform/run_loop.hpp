#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/key_code.hpp"
#include "engine/platform/application.hpp"
#include "engine/platform/input_event.hpp"

namespace engine {

struct ScriptedInput {
    int frame = 0;  // delivered just before this frame (counted from 0) is stepped
    InputEvent event;
};

struct RunSettings {
    int width = 960, height = 640;  // the screen (frame) in pixels
    int frames = -1;                // stop after this many frames; -1 runs until the window closes
    std::string screenshot;         // PNG of the last frame
    int screenshotEvery = 0;        // also a PNG every this many frames ...
    std::string screenshotDir;      // ... into this directory, as frame_NNNNN.png
    std::vector<ScriptedInput> input;
    std::string title = "platformer";
    // Called before each frame is stepped, after its input is delivered (frame counted from 0).
    std::function<void(int frame)> onFrame;
};

// The two ways to run a program. Both launch the delegate, feed input to the director's event
// dispatcher, step the director and draw through it, and free the director at the end; they answer
// the process exit code (0 when the run went as asked).
class RunLoop {
public:
    // No display needed: fixed 1/60 s steps into a software surface.
    static int runHeadless(Application& app, const RunSettings& settings);
    // An SDL window with vsync; an error (1) when no window can be opened.
    static int runWindowed(Application& app, const RunSettings& settings);
    // Whether a real display is there (not SDL's dummy or offscreen drivers).
    static bool hasDisplay();
    // Ends the run after the current frame with this exit code (the program's own end, e.g. a level
    // that cannot be loaded, or a scripted run that is over). The last frame is still captured.
    static void requestExit(int code);

    static constexpr float FIXED_STEP = 1.0f / 60.0f;
};

// Hands one platform input event to the running director: touches in window pixels become design
// coordinates, key names become key codes, back becomes the back key.
void deliverInput(const InputEvent& event);

// The key code of a key name as SDL and input scripts name keys ("A", "7", "Space", "Left", "Return"),
// in any case; NONE for keys the engine does not know.
KeyCode keyCodeFromName(const std::string& name);

}  // namespace engine
