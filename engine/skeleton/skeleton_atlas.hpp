#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/geometry.hpp"

namespace engine {

struct SkeletonAtlasPage {
    std::string imageSource;          // resolved beside the atlas, e.g. "Hero/hero.png"
    Size size;                        // as written; 0 when not given
    bool premultipliedAlpha = false;  // "pma: true": colours stored multiplied by their alpha
};

// A packed picture. Whitespace stripped by the packer is restored through orig and offset.
struct SkeletonAtlasRegion {
    std::string name;
    size_t page = 0;
    Rect rect;             // in page pixels as stored, top-left origin (width and height swapped when rotated)
    bool rotated = false;  // stored turned 90 degrees counter-clockwise, as the packer writes "rotate"
    Size size;             // the packed picture, unrotated
    Size originalSize;     // before stripping
    Vec2 offset;           // of the packed picture inside the original, from its bottom-left
};

// The text atlas: page blocks (an image name, then "key: value" lines) each followed by region blocks
// (a name, then indented "key: value" lines), pages separated by blank lines.
class SkeletonAtlas {
public:
    // `directory` ("" or ending in '/') is where page images resolve. None with `error` set for bad text.
    static std::shared_ptr<const SkeletonAtlas> parse(std::string_view text, const std::string& directory,
                                                      std::string& error);

    const std::vector<SkeletonAtlasPage>& getPages() const { return _pages; }
    const std::vector<SkeletonAtlasRegion>& getRegions() const { return _regions; }
    const SkeletonAtlasRegion* findRegion(std::string_view name) const;

private:
    std::vector<SkeletonAtlasPage> _pages;
    std::vector<SkeletonAtlasRegion> _regions;
};

}  // namespace engine
