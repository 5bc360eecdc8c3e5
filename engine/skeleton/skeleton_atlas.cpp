/*
 * Turns the text of an atlas into its pages and packed regions, one line at a time. A line with a
 * colon sets a value on the region being read, or on the last page when no region is open; a line
 * without one names a new page or region, and a blank line makes the next name a page. Regions
 * refer to their page by index. The first bad line ends the parse with a null result and its line
 * number in the error, so a caller gets a whole atlas or none.
 */
#include "engine/skeleton/skeleton_atlas.hpp"

#include <charconv>
#include <cmath>

#include "engine/assets/file_utils.hpp"

namespace engine {

namespace {

constexpr size_t MAX_PAGES = 64;
constexpr size_t MAX_REGIONS = 100000;
constexpr float MAX_PIXELS = 65536;

std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Comma-separated numbers within [0, MAX_PIXELS] (offsets may be negative); false if any is malformed.
bool readNumbers(std::string_view value, float* out, size_t count, bool allowNegative) {
    // Each pass takes the text up to the next comma. For two numbers, "10, 20" gives 10 and then
    // 20, while "10" stops for want of a comma and "10,20,30" at the extra one. Values read before
    // a failure are already in out, so callers use it only on true.
    for (size_t i = 0; i < count; ++i) {
        size_t comma = value.find(',');
        std::string_view part = trim(value.substr(0, comma));
        float v = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        // from_chars stops at the first character it cannot use, so the end pointer check refuses
        // "12px"; it also reads "inf" and "nan", which the finite check refuses.
        if (ec != std::errc() || p != part.data() + part.size() || !std::isfinite(v)) return false;
        if (v > MAX_PIXELS || v < (allowNegative ? -MAX_PIXELS : 0)) return false;
        out[i] = v;
        if (i + 1 < count) {
            if (comma == std::string_view::npos) return false;
            value = value.substr(comma + 1);
        } else if (comma != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<const SkeletonAtlas> SkeletonAtlas::parse(std::string_view text, const std::string& directory,
                                                          std::string& error) {
    auto atlas = std::make_shared<SkeletonAtlas>();
    bool expectPage = true;
    SkeletonAtlasRegion* region = nullptr;
    bool regionHasOrig = false;
    int lineNumber = 0;
    auto failAt = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return nullptr;
    };
    // A region without orig keeps its packed size as the original.
    auto finishRegion = [&]() {
        // Decided only when the region closes, because size and orig may come in either order.
        if (region && !regionHasOrig) region->originalSize = region->size;
        region = nullptr;
    };
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNumber;
        std::string_view line = trim(raw);
        if (line.empty()) {
            finishRegion();
            expectPage = true;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            finishRegion();
            if (expectPage) {
                if (atlas->_pages.size() >= MAX_PAGES) return failAt("too many pages");
                std::string name(line);
                if (!FileUtils::isSafeRelativeName(name)) return failAt("refused page name \"" + name + "\"");
                atlas->_pages.push_back({directory + name, Size()});
                expectPage = false;
            } else {
                if (atlas->_regions.size() >= MAX_REGIONS) return failAt("too many regions");
                atlas->_regions.push_back({});
                // Taken afresh after each push_back, which may move the vector; finishRegion has
                // already let go of the region before.
                region = &atlas->_regions.back();
                region->name = std::string(line);
                // Cannot wrap below zero: expectPage turns false only once a page has been added.
                region->page = atlas->_pages.size() - 1;
                regionHasOrig = false;
            }
            continue;
        }
        if (atlas->_pages.empty()) return failAt("a value before the first page");
        std::string_view key = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
        float n[4];
        if (!region) {
            // Page keys; format, filter and repeat do not change how we draw.
            if (key == "size") {
                if (!readNumbers(value, n, 2, false)) return failAt("bad page size");
                atlas->_pages.back().size = Size(n[0], n[1]);
            } else if (key == "pma") {
                atlas->_pages.back().premultipliedAlpha = value == "true";
            }
            continue;
        }
        if (key == "rotate") {
            region->rotated = value == "true" || value == "90";
        } else if (key == "xy") {
            if (!readNumbers(value, n, 2, false)) return failAt("bad xy");
            region->rect.origin = Vec2(n[0], n[1]);
        } else if (key == "size") {
            if (!readNumbers(value, n, 2, false)) return failAt("bad size");
            region->size = Size(n[0], n[1]);
        } else if (key == "bounds") {
            if (!readNumbers(value, n, 4, false)) return failAt("bad bounds");
            region->rect.origin = Vec2(n[0], n[1]);
            region->size = Size(n[2], n[3]);
        } else if (key == "orig") {
            if (!readNumbers(value, n, 2, false)) return failAt("bad orig");
            region->originalSize = Size(n[0], n[1]);
            regionHasOrig = true;
        } else if (key == "offset") {
            if (!readNumbers(value, n, 2, true)) return failAt("bad offset");
            region->offset = Vec2(n[0], n[1]);
        } else if (key == "offsets") {
            if (!readNumbers(value, n, 4, true)) return failAt("bad offsets");
            region->offset = Vec2(n[0], n[1]);
            // A minus sign is allowed for all four numbers here, so the two sizes are made
            // positive.
            region->originalSize = Size(std::fabs(n[2]), std::fabs(n[3]));
            regionHasOrig = true;
        }
        // Worked out again after each key, so rotate may come before or after size. A 30 by 50
        // picture stored rotated covers 50 by 30 page pixels.
        region->rect.size = region->rotated ? Size(region->size.height, region->size.width) : region->size;
    }
    finishRegion();
    if (atlas->_pages.empty()) {
        error = "no page";
        return nullptr;
    }
    return atlas;
}

const SkeletonAtlasRegion* SkeletonAtlas::findRegion(std::string_view name) const {
    // The first of several regions with one name wins. The pointer is into the atlas and lasts
    // only as long as it does.
    for (const SkeletonAtlasRegion& r : _regions)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace engine
