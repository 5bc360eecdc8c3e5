/*
 * Appends one entry per call to a single list, so draws, scissors and stencils stay interleaved in
 * call order, and drawnNodes() later filters that list.
 */
#include "engine/render/recording_renderer.hpp"

namespace engine {

void RecordingRenderer::drawQuad(const QuadCommand& quad) {
    // Positional initialisers follow Entry's field order: kind, quad, triangles, scissor.
    Entry e{Entry::Kind::QUAD, quad, {}, {}};
    _entries.push_back(std::move(e));
}

void RecordingRenderer::drawTriangles(const TrianglesCommand& triangles) {
    _entries.push_back(Entry{Entry::Kind::TRIANGLES, {}, triangles, {}});
}

void RecordingRenderer::pushScissor(const Rect& r) { _entries.push_back(Entry{Entry::Kind::PUSH_SCISSOR, {}, {}, r}); }
void RecordingRenderer::popScissor() { _entries.push_back(Entry{Entry::Kind::POP_SCISSOR, {}, {}, {}}); }
void RecordingRenderer::beginStencil() { _entries.push_back(Entry{Entry::Kind::BEGIN_STENCIL, {}, {}, {}}); }
// The threshold and inversion are dropped, so entries cannot tell an inverted stencil from a plain
// one.
void RecordingRenderer::endStencil(float, bool) { _entries.push_back(Entry{Entry::Kind::END_STENCIL, {}, {}, {}}); }
void RecordingRenderer::popStencil() { _entries.push_back(Entry{Entry::Kind::POP_STENCIL, {}, {}, {}}); }

std::vector<const Node*> RecordingRenderer::drawnNodes() const {
    std::vector<const Node*> out;
    // For scissor and stencil entries node() would give the null of an empty triangles command; a
    // node that drew twice appears twice.
    for (const Entry& e : _entries)
        if (e.kind == Entry::Kind::QUAD || e.kind == Entry::Kind::TRIANGLES) out.push_back(e.node());
    return out;
}

}  // namespace engine
