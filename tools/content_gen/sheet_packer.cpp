/*
 * Places a set of pictures on one texture and describes the result as text. packSheet measures
 * each picture, tries growing squares until shelfPack accepts one, cuts spare height and copies
 * the pixels. The PackedSheet it fills is the input of sheetPlist and skeletonAtlas, which list
 * the same frames in two formats. Sheet and trim positions count down from the top-left, and both
 * writers turn the vertical offset to count upwards.
 */
#include "sheet_packer.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <sstream>

namespace contentgen {

namespace {

// Empty pixels between neighbours and along the sheet edges, so linear filtering at a frame's
// border does not pick up the next frame.
constexpr int PADDING = 2;

// The box includes both ends. It starts inside out, so the first pixel with non-zero alpha sets
// all four edges.
void visibleBox(const Image& img, int& x0, int& y0, int& x1, int& y1) {
    x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (img.at(x, y)[3] == 0) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // fully transparent: keep one pixel
}

// Fills rows left to right and opens a new one when a frame would cross the right edge. Positions
// go straight into frames, so after a false return they are partial until the next attempt
// overwrites them. At size 64 two 29-wide frames share a shelf (33 + 29 + 2 = 64), two 30-wide
// ones do not (34 + 30 + 2 = 66).
bool shelfPack(std::vector<PackedFrame>& frames, const std::vector<size_t>& order, int size) {
    int x = PADDING, y = PADDING, shelf = 0;
    for (size_t i : order) {
        PackedFrame& f = frames[i];
        // Needed before the wrap below, which does not recheck the width: a frame too wide for the
        // sheet would be placed over its edge.
        if (f.width + 2 * PADDING > size) return false;
        if (x + f.width + PADDING > size) {
            x = PADDING;
            y += shelf + PADDING;
            shelf = 0;
        }
        if (y + f.height + PADDING > size) return false;
        f.x = x, f.y = y;
        x += f.width + PADDING;
        shelf = std::max(shelf, f.height);
    }
    return true;
}

// Quotes pass unchanged, as the results are used as element text and not in attributes.
std::string escapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

}  // namespace

bool packSheet(const std::vector<std::pair<std::string, Image>>& pictures, int maxSize, bool trim, PackedSheet& out,
               std::string& error) {
    out = {};
    std::vector<PackedFrame> frames;
    for (auto& [name, img] : pictures) {
        PackedFrame f;
        f.name = name;
        f.sourceWidth = img.width, f.sourceHeight = img.height;
        int x0 = 0, y0 = 0, x1 = img.width - 1, y1 = img.height - 1;
        if (trim) visibleBox(img, x0, y0, x1, y1);
        f.trimX = x0, f.trimY = y0, f.width = x1 - x0 + 1, f.height = y1 - y0 + 1;
        frames.push_back(f);
    }
    // Indices are sorted instead of the frames, because the copy loop below pairs frames[i] with
    // pictures[i]. Names break height ties, so distinct names give one layout whatever the input
    // order.
    std::vector<size_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (frames[a].height != frames[b].height) return frames[a].height > frames[b].height;
        return frames[a].name < frames[b].name;
    });
    // Smallest square, then halve the height when the frames still fit.
    int size = 64;
    while (size <= maxSize && !shelfPack(frames, order, size)) size *= 2;
    // size doubles from 64, so a maxSize of 1000 stops after trying 512.
    if (size > maxSize) {
        error = "pictures do not fit in a " + std::to_string(maxSize) + " sheet";
        return false;
    }
    int height = size;
    int used = 0;
    // Includes the bottom padding. With size 512 and used 200 the height becomes 256 and stays
    // there, as 128 would cut frames off.
    for (auto& f : frames) used = std::max(used, f.y + f.height + PADDING);
    while (height / 2 >= used && height > 64) height /= 2;

    out.texture = Image(size, height);
    for (size_t i = 0; i < frames.size(); ++i) {
        const PackedFrame& f = frames[i];
        const Image& src = pictures[i].second;
        for (int y = 0; y < f.height; ++y) {
            std::memcpy(out.texture.at(f.x, f.y + y), src.at(f.trimX, f.trimY + y), size_t(f.width) * 4);
        }
    }
    out.frames = std::move(frames);
    return true;
}

std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFileName) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    std::vector<const PackedFrame*> sorted;
    for (auto& f : sheet.frames) sorted.push_back(&f);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const PackedFrame* f : sorted) {
        // Offset of the trimmed box's centre from the source centre, y up.
        const int ox = f->trimX + f->width / 2 - f->sourceWidth / 2;
        // A box 40 high at trimY 10 in a source 100 high gives 50 - 30 = 20, so 20 above the
        // centre.
        const int oy = f->sourceHeight / 2 - (f->trimY + f->height / 2);
        o << "        <key>" << escapeXml(f->name) << "</key>\n        <dict>\n"
          << "            <key>frame</key>\n            <string>{{" << f->x << "," << f->y << "},{" << f->width << ","
          << f->height << "}}</string>\n"
          << "            <key>offset</key>\n            <string>{" << ox << "," << oy << "}</string>\n"
          << "            <key>rotated</key>\n            <false/>\n"
          << "            <key>sourceColorRect</key>\n            <string>{{" << f->trimX << "," << f->trimY << "},{"
          << f->width << "," << f->height << "}}</string>\n"
          << "            <key>sourceSize</key>\n            <string>{" << f->sourceWidth << "," << f->sourceHeight
          << "}</string>\n        </dict>\n";
    }
    o << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
      << "        <key>format</key>\n        <integer>2</integer>\n"
      << "        <key>realTextureFileName</key>\n        <string>" << escapeXml(textureFileName) << "</string>\n"
      << "        <key>size</key>\n        <string>{" << sheet.texture.width << "," << sheet.texture.height
      << "}</string>\n"
      << "        <key>textureFileName</key>\n        <string>" << escapeXml(textureFileName) << "</string>\n"
      << "    </dict>\n</dict>\n</plist>\n";
    return o.str();
}

std::string skeletonAtlas(const PackedSheet& sheet, const std::string& textureFileName) {
    std::ostringstream o;
    o << "\n"
      << textureFileName << "\nsize: " << sheet.texture.width << "," << sheet.texture.height
      << "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    std::vector<const PackedFrame*> sorted;
    for (auto& f : sheet.frames) sorted.push_back(&f);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const PackedFrame* f : sorted) {
        // The second offset is the gap below the box: a source 100 high with trimY 10 and height
        // 40 leaves 50.
        o << f->name << "\n  rotate: false\n  xy: " << f->x << ", " << f->y << "\n  size: " << f->width << ", "
          << f->height << "\n  orig: " << f->sourceWidth << ", " << f->sourceHeight << "\n  offset: " << f->trimX
          << ", " << (f->sourceHeight - f->trimY - f->height) << "\n  index: -1\n";
    }
    return o.str();
}

}  // namespace contentgen
