#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/file_utils.hpp"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Open TrueType fonts by file and pixel size, read through FileUtils. A font that cannot be found or
// opened falls back to DejaVu Sans Bold, with one warning per name.
class FontCache {
public:
    static FontCache& getInstance();
    static void freeInstance();
    ~FontCache();

    // Null only when neither the font nor the fallback can be opened.
    TTF_Font* getFont(const std::string& fileName, int pixelSize);

    // Debian's fonts-dejavu-core location unless changed.
    void setFallbackFontPath(const std::string& path) { _fallbackPath = path; }
    const std::string& getFallbackFontPath() const { return _fallbackPath; }

private:
    FontCache();
    TTF_Font* open(const std::string& fullPath, int pixelSize);

    struct Entry {
        std::shared_ptr<Bytes> bytes;  // SDL_ttf reads from them for the font's whole life
        TTF_Font* font = nullptr;
    };
    std::map<std::pair<std::string, int>, Entry> _fonts;
    std::set<std::string> _warned;
    std::string _fallbackPath;
    bool _ownsTtf = false;
};

}  // namespace engine
