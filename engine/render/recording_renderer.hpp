#pragma once

#include <string>
#include <vector>

#include "engine/render/renderer.hpp"

namespace engine {

// Keeps every command, for tests that check what and in which order the scene graph draws.
class RecordingRenderer : public Renderer {
public:
    struct Entry {
        enum class Kind { QUAD, TRIANGLES, PUSH_SCISSOR, POP_SCISSOR, BEGIN_STENCIL, END_STENCIL, POP_STENCIL };
        Kind kind;
        QuadCommand quad;
        TrianglesCommand triangles;
        Rect scissor;
        const Node* node() const { return kind == Kind::QUAD ? quad.node : triangles.node; }
    };

    void drawQuad(const QuadCommand& quad) override;
    void drawTriangles(const TrianglesCommand& triangles) override;
    void pushScissor(const Rect& worldRect) override;
    void popScissor() override;
    void beginStencil() override;
    void endStencil(float alphaThreshold, bool inverted) override;
    void popStencil() override;

    const std::vector<Entry>& entries() const { return _entries; }
    // The nodes that drew, in order (quads and triangles only).
    std::vector<const Node*> drawnNodes() const;
    void clear() { _entries.clear(); }

private:
    std::vector<Entry> _entries;
};

}  // namespace engine
