/*
 * Draws a few small pictures into one 256x128 image, saves it beside a property list of its
 * frames, and loads that list into the sprite-frame cache. One table gives each picture its name,
 * its rectangle and a drawing function; both the painting and the list are made from it, so they
 * agree on where a frame lies. Shapes are described by their signed distance to the edge, which a
 * canvas turns into smooth pixels. The spark dot uses the same canvas on an image of its own and
 * involves no file.
 */
#include "desktop/showcase/showcase_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/base/color.hpp"

namespace desktop {

namespace {

constexpr int SHEET_W = 256, SHEET_H = 128;

// Borrows the image, which has to outlive it. blend() clips to the whole sheet and not to the
// frame; it is the w and h given to fill() that keep a shape out of the neighbouring frames.
struct Canvas {
    engine::Image& image;
    int ox, oy;  // the frame's top-left corner in the sheet

    // Blends a colour with coverage 0..1 over the pixel at frame coordinates (y down).
    void blend(int x, int y, engine::Color4B c, float coverage) {
        int sx = ox + x, sy = oy + y;
        if (sx < 0 || sy < 0 || sx >= image.getWidth() || sy >= image.getHeight() || coverage <= 0) return;
        // Four bytes a pixel, row by row from the top. Pixel (1, 1) of the crate, whose frame
        // starts at (0, 48), is sheet pixel (1, 49), at byte (49 * 256 + 1) * 4 = 50180.
        uint8_t* p = &image.getData()[(static_cast<size_t>(sy) * image.getWidth() + sx) * 4];
        float a = (c.a / 255.0f) * std::min(coverage, 1.0f);
        float da = p[3] / 255.0f;
        // Colours are stored without alpha multiplied in, hence the division by outA below. Half
        // coverage over an empty pixel gives alpha 0.5 and the full source colour, so edges do not
        // darken. The test for zero guards that division when both alphas are 0.
        float outA = a + da * (1 - a);
        if (outA <= 0) return;
        const uint8_t src[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::lround((src[i] * a + p[i] * da * (1 - a)) / outA));
        p[3] = static_cast<uint8_t>(std::lround(outA * 255));
    }

    // Fills where `inside` answers the signed distance to the edge (negative inside), antialiased.
    void fill(int w, int h, engine::Color4B c, const std::function<float(float, float)>& distance) {
        // Distance is taken at the pixel's centre: half a pixel inside or more gives full
        // coverage, on the edge 0.5, half a pixel outside nothing.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) blend(x, y, c, 0.5f - distance(x + 0.5f, y + 0.5f));
    }
    void circle(float cx, float cy, float r, int w, int h, engine::Color4B c) {
        fill(w, h, c, [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
    }
    // The largest of the four edge distances is the one that counts. For the coin's bar from (14,
    // 9) to (18, 23), the centre (16.5, 9.5) gives -0.5 and is filled; one row up gives 0.5 and
    // stays untouched, so whole-number edges come out sharp.
    void box(float x0, float y0, float x1, float y1, int w, int h, engine::Color4B c) {
        fill(w, h, c, [=](float x, float y) { return std::max({x0 - x, x - x1, y0 - y, y - y1}); });
    }
};

// The rectangle is in sheet pixels from the top left. Rectangles must not overlap and must fit the
// sheet, as nothing checks either.
struct FramePicture {
    std::string name;
    int x, y, w, h;
    std::function<void(Canvas&)> draw;
};

void drawHero(Canvas& c, int step) {
    const int W = 48, H = 48;
    const engine::Color4B skin(255, 214, 170, 255), suit(220, 60, 70, 255), dark(40, 30, 50, 255);
    // Legs swing with the step of the walk cycle.
    float swing = std::sin(step * 1.5708f) * 6.0f;
    // The angle is a quarter turn a step, so swing runs 0, 6, 0, -6 and the last frame leads back
    // to the first. In step 1 the legs cross at 22..28 and 20..26; in step 3 they spread to 10..16
    // and 32..38.
    c.box(16 + swing, 32, 22 + swing, 44, W, H, dark);
    c.box(26 - swing, 32, 32 - swing, 44, W, H, dark);
    c.box(13, 18, 35, 35, W, H, suit);
    c.circle(24, 12, 10, W, H, skin);
    c.circle(28, 11, 2, W, H, dark);
    c.box(12, 4, 36, 8, W, H, suit);  // headband
}

const std::vector<FramePicture>& framePictures() {
    static const std::vector<FramePicture> pictures = [] {
        std::vector<FramePicture> s;
        for (int i = 0; i < 4; ++i)
            s.push_back({ShowcaseSheet::heroFrames()[static_cast<size_t>(i)], i * 48, 0, 48, 48,
                         [i](Canvas& c) { drawHero(c, i); }});
        s.push_back({ShowcaseSheet::COIN, 192, 0, 32, 32, [](Canvas& c) {
                         c.circle(16, 16, 14, 32, 32, engine::Color4B(180, 120, 0, 255));
                         c.circle(16, 16, 11, 32, 32, engine::Color4B(255, 210, 40, 255));
                         c.box(14, 9, 18, 23, 32, 32, engine::Color4B(255, 245, 160, 255));
                     }});
        s.push_back({ShowcaseSheet::CRATE, 0, 48, 48, 48, [](Canvas& c) {
                         c.box(1, 1, 47, 47, 48, 48, engine::Color4B(120, 70, 30, 255));
                         c.box(5, 5, 43, 43, 48, 48, engine::Color4B(190, 125, 60, 255));
                         // Distance to the diagonal less 2.5, which makes a band 5 pixels wide.
                         c.fill(48, 48, engine::Color4B(120, 70, 30, 255),
                                [](float x, float y) { return std::fabs(x - y) / 1.414f - 2.5f; });
                     }});
        s.push_back({ShowcaseSheet::GEM, 48, 48, 32, 32, [](Canvas& c) {
                         c.fill(32, 32, engine::Color4B(40, 200, 230, 255),
                                [](float x, float y) { return (std::fabs(x - 16) + std::fabs(y - 16) - 14) / 1.414f; });
                         c.fill(32, 32, engine::Color4B(200, 250, 255, 200),
                                [](float x, float y) { return (std::fabs(x - 12) + std::fabs(y - 12) - 4) / 1.414f; });
                     }});
        return s;
    }();
    return pictures;
}

// The texture is named without a directory because generate() puts both files in the same one.
// Frames are untrimmed, so offsets are zero and the source size equals the frame size. Names go
// into the XML as they are and must contain no markup characters.
std::string plistFor(const std::vector<FramePicture>& pictures) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    char buf[512];
    for (const FramePicture& f : pictures) {
        std::snprintf(buf, sizeof buf,
                      "<key>%s</key><dict><key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
                      "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                      "<key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>"
                      "<key>sourceSize</key><string>{%d,%d}</string></dict>\n",
                      f.name.c_str(), f.x, f.y, f.w, f.h, f.w, f.h, f.w, f.h);
        out += buf;
    }
    std::snprintf(buf, sizeof buf,
                  "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer>"
                  "<key>textureFileName</key><string>%s</string><key>size</key><string>{%d,%d}</string></dict>\n"
                  "</dict>\n</plist>\n",
                  ShowcaseSheet::TEXTURE, SHEET_W, SHEET_H);
    return out + buf;
}

}  // namespace

const std::vector<std::string>& ShowcaseSheet::heroFrames() {
    static const std::vector<std::string> names = {"showcase/hero_0.png", "showcase/hero_1.png", "showcase/hero_2.png",
                                                   "showcase/hero_3.png"};
    return names;
}

engine::RefPtr<engine::Texture2D> ShowcaseSheet::sparkTexture() {
    engine::RefPtr<engine::Image> image = engine::Image::create(16, 16);
    Canvas c{*image, 0, 0};
    // A soft dot: opaque in the middle, fading to nothing at the rim.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Measured in radii from the centre: near the middle the coverage is about 0.99, at
            // pixel (15, 8) about 0.12, and the corners lie beyond 1 and are clamped to 0.
            float d = std::hypot(x + 0.5f - 8, y + 0.5f - 8) / 8.0f;
            c.blend(x, y, engine::Color4B::WHITE, std::clamp(1.0f - d * d, 0.0f, 1.0f));
        }
    return engine::Texture2D::createWithImage(*image);
}

bool ShowcaseSheet::generate(const std::string& directory) {
    engine::RefPtr<engine::Image> sheet = engine::Image::create(SHEET_W, SHEET_H);
    if (!sheet) return false;
    for (const FramePicture& f : framePictures()) {
        Canvas canvas{*sheet, f.x, f.y};
        f.draw(canvas);
    }
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    // The picture is written before the list that names it, and the list before it is loaded. The
    // first failure ends the sequence.
    if (!sheet->saveToFile(directory + TEXTURE)) return false;
    if (!files.writeStringToFile(plistFor(framePictures()), directory + PLIST)) return false;
    return engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(directory + PLIST);
}

}  // namespace desktop
