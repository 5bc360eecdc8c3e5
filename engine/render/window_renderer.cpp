#include "engine/render/window_renderer.hpp"

#include <SDL.h>

#include "engine/base/log.hpp"

namespace engine {

std::unique_ptr<WindowRenderer> WindowRenderer::create(const std::string& title, int width, int height, bool vsync) {
    std::unique_ptr<WindowRenderer> r(new WindowRenderer());
    if (!r->init(width, height) || !r->initWindow(title, width, height, vsync)) return nullptr;
    return r;
}

bool WindowRenderer::initWindow(const std::string& title, int width, int height, bool vsync) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logf(LogLevel::ERROR, "window: no video: %s", SDL_GetError());
        return false;
    }
    _videoStarted = true;
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN);
    if (!_window) {
        logf(LogLevel::ERROR, "window: %s", SDL_GetError());
        return false;
    }
    Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    _screen = SDL_CreateRenderer(_window, -1, flags | SDL_RENDERER_ACCELERATED);
    if (!_screen) _screen = SDL_CreateRenderer(_window, -1, flags);
    if (!_screen) _screen = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!_screen) {
        logf(LogLevel::ERROR, "window renderer: %s", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(_screen, &info);
    _vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    _frame = SDL_CreateTexture(_screen, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!_frame) {
        logf(LogLevel::ERROR, "window frame: %s", SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(_frame, SDL_BLENDMODE_NONE);
    return true;
}

WindowRenderer::~WindowRenderer() {
    if (_frame) SDL_DestroyTexture(_frame);
    if (_screen) SDL_DestroyRenderer(_screen);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowRenderer::endFrame() {
    SoftwareRenderer::endFrame();
    present();
}

void WindowRenderer::present() {
    SDL_Surface* s = flushedSurface();
    SDL_UpdateTexture(_frame, nullptr, s->pixels, s->pitch);
    SDL_RenderClear(_screen);
    SDL_RenderCopy(_screen, _frame, nullptr, nullptr);
    SDL_RenderPresent(_screen);
}

}  // namespace engine
