#pragma once

#include <string>
#include <vector>

#include "engine/assets/texture_2d.hpp"

namespace desktop {

// The showcase's pictures, drawn in code into one sprite sheet (PNG and property list) so that the runner
// needs no content and still exercises the real sheet loading.
struct ShowcaseSheet {
    static constexpr const char* PLIST = "showcase_sheet.plist";
    static constexpr const char* TEXTURE = "showcase_sheet.png";
    static const std::vector<std::string>& heroFrames();  // the walk cycle, in order
    static constexpr const char* COIN = "showcase/coin.png";
    static constexpr const char* CRATE = "showcase/crate.png";
    static constexpr const char* GEM = "showcase/gem.png";

    // Writes both files into `directory` (with a trailing '/') and loads the frames into the sprite-frame
    // cache. False when the files cannot be written or read back.
    static bool generate(const std::string& directory);
    // A soft white dot for particles.
    static engine::RefPtr<engine::Texture2D> sparkTexture();
};

}  // namespace desktop
