/*
 * Draws node trees into memory and helps tests check the result. renderTree gives a finished
 * software target, pixelAt and closeTo compare its colours, and the two texture makers supply
 * inputs whose pixels are known beforehand.
 */
#include "tests/support/render_probe.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testing_support {

using namespace engine;

std::unique_ptr<SoftwareRenderer> renderTree(Node& root, int width, int height, const Color4B& clear,
                                             const AffineTransform& designToPixels) {
    auto r = SoftwareRenderer::create(width, height);
    // Null when no target could be created, so the caller has to check before reading pixels.
    if (!r) return r;
    r->beginFrame(designToPixels, clear);
    root.visit(*r, VisitState{});
    r->endFrame();
    return r;
}

Color4B pixelAt(const Image& image, int x, int y) {
    // Image rows count from the top while y counts from the bottom: in a picture 10 high, y = 0
    // reads row 9.
    uint32_t p = image.pixelAt(x, image.getHeight() - 1 - y);
    // Red sits in the highest byte of the packed pixel and alpha in the lowest.
    return Color4B(static_cast<uint8_t>(p >> 24), static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                   static_cast<uint8_t>(p));
}

bool closeTo(const Color4B& a, const Color4B& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

std::string describe(const Color4B& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    return buf;
}

void keepForInspection(const Image& image, const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(PLATFORMER_BINARY_DIR) / "test-output";
    // With an error code a directory that cannot be made does not throw and so does not fail the
    // test by itself.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string file = name;
    for (char& c : file)
        if (c == ' ') c = '_';
    image.saveToFile((dir / (file + ".png")).string());
}

RefPtr<Texture2D> solidTexture(int width, int height, const Color4B& c) {
    // Widening before the multiplication keeps the byte count from overflowing int; each pixel
    // takes four bytes.
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
    return Texture2D::createWithPixels(width, height, std::move(px));
}

RefPtr<Texture2D> quadrantTexture(int width, int height) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Halves are rounded down, so with an odd width of 5, columns 0 and 1 are left and 2
            // to 4 are right.
            bool right = x >= width / 2, bottom = y >= height / 2;  // rows run top to bottom
            Color4B c = !bottom ? (right ? Color4B(0, 255, 0, 255) : Color4B::RED)
                                : (right ? Color4B::WHITE : Color4B(0, 0, 255, 255));
            uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return Texture2D::createWithPixels(width, height, std::move(px));
}

}  // namespace testing_support
