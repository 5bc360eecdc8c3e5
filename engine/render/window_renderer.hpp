#pragma once

#include <memory>
#include <string>

#include "engine/render/software_renderer.hpp"

struct SDL_Window;

namespace engine {

// An SDL window of a fixed pixel size showing what the software renderer draws: every frame is drawn
// exactly as headless, then presented (with vsync when the display offers it). Screenshots are the same.
class WindowRenderer : public SoftwareRenderer {
public:
    // Empty (logged) when there is no video device or the window cannot be made.
    static std::unique_ptr<WindowRenderer> create(const std::string& title, int width, int height, bool vsync = true);
    ~WindowRenderer() override;

    // Draws as the software renderer does, then presents.
    void endFrame() override;
    void present();

    SDL_Window* getWindow() const { return _window; }
    bool isVsync() const { return _vsync; }

private:
    WindowRenderer() = default;
    bool initWindow(const std::string& title, int width, int height, bool vsync);

    SDL_Window* _window = nullptr;
    SDL_Renderer* _screen = nullptr;
    SDL_Texture* _frame = nullptr;
    bool _vsync = false;
    bool _videoStarted = false;
};

}  // namespace engine
