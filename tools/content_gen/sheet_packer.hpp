#pragma once

#include <string>
#include <vector>

#include "raster.hpp"

namespace contentgen {

// One picture placed on a sheet, trimmed to its visible pixels.
struct PackedFrame {
    std::string name;
    int x = 0, y = 0;           // place on the sheet
    int width = 0, height = 0;  // trimmed size
    int trimX = 0, trimY = 0;   // top-left of the trimmed box in the source
    int sourceWidth = 0, sourceHeight = 0;
};

struct PackedSheet {
    Image texture;
    std::vector<PackedFrame> frames;
};

// Packs pictures into the smallest power-of-two sheet (up to maxSize) by shelves, tallest first.
// trim: cut transparent borders (sheets); off for atlases whose regions keep their full size.
// Returns false when they do not fit.
bool packSheet(const std::vector<std::pair<std::string, Image>>& pictures, int maxSize, bool trim, PackedSheet& out,
               std::string& error);

// The XML property list our sheet reader takes ("frames" with frame/offset/rotated/sourceSize/sourceColorRect).
std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFileName);

// The text atlas of a skeleton: one page, regions unrotated.
std::string skeletonAtlas(const PackedSheet& sheet, const std::string& textureFileName);

}  // namespace contentgen
