#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/image.hpp"
#include "engine/assets/texture_2d.hpp"
#include "engine/render/renderer.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// Draws the scene graph's commands with SDL's software renderer into a 32-bit surface it owns: quads
// (rotated, scaled, flipped, tinted, blended), triangles, scissor and stencil clipping. Needs no display,
// so every pixel comparison and headless run goes through it; the window renderer presents its surface.
class SoftwareRenderer : public Renderer {
public:
    // Empty when the size is not within 1..Image::MAX_SIDE or SDL cannot make the renderer.
    static std::unique_ptr<SoftwareRenderer> create(int width, int height);
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    void beginFrame(const AffineTransform& designToPixels, const Color4B& clearColor) override;
    void endFrame() override;
    void drawQuad(const QuadCommand& quad) override;
    void drawTriangles(const TrianglesCommand& triangles) override;
    void pushScissor(const Rect& worldRect) override;
    void popScissor() override;
    void beginStencil() override;
    void endStencil(float alphaThreshold, bool inverted) override;
    void popStencil() override;

    // Without a frame bracket, world coordinates are target pixels (y up); a frame sets its own mapping.
    void setDesignToPixels(const AffineTransform& designToPixels);
    void clear(const Color4B& color);

    int getPixelWidth() const { return _width; }
    int getPixelHeight() const { return _height; }
    // What has been drawn so far, RGBA rows top to bottom.
    RefPtr<Image> readPixels();
    // The current frame as PNG, written atomically.
    bool saveScreenshot(const std::string& fullPath);

    size_t getUploadedTextureCount() const { return _textures.size(); }
    SDL_Renderer* getSdlRenderer() const { return _renderer; }
    // The pixels after every queued command has landed; valid until the next draw.
    SDL_Surface* flushedSurface();

protected:
    SoftwareRenderer() = default;
    bool init(int width, int height);

private:
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        WeakRef<Texture2D> owner;
        uint64_t version = 0;
    };
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct Stencil {
        // The mask's commands in order, drawn once the threshold is known.
        std::vector<QuadCommand> quads;
        std::vector<TrianglesCommand> triangles;
        std::vector<bool> isQuad;
        std::vector<uint8_t> mask;     // 1 where content may land
        std::vector<uint32_t> before;  // the target before the clipped content
        bool active = false;           // between end and pop
    };

    SDL_Texture* textureFor(const Texture2D* texture);
    void renderQuad(const QuadCommand& quad, bool coverageOnly);
    void renderTriangles(const TrianglesCommand& triangles, bool coverageOnly);
    void applyClip();
    void releaseDeadTextures();
    void copySurface(std::vector<uint32_t>& out);
    void restoreSurface(const std::vector<uint32_t>& pixels, const std::vector<uint8_t>* keepMask);

    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    int _width = 0, _height = 0;
    AffineTransform _toSdl;  // world to surface pixels, y down
    std::unordered_map<uint64_t, Uploaded> _textures;
    std::vector<PixelRect> _scissors;
    bool _clipEmpty = false;
    std::vector<Stencil> _stencils;
    int _recording = 0;             // inside beginStencil..endStencil
    int _nestedInMask = 0;          // stencil brackets met while recording a mask
    std::vector<uint8_t> _convert;  // upload scratch
};

}  // namespace engine
