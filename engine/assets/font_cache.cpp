/*
 * Keeps open SDL_ttf fonts by resolved path and pixel size, together with the file bytes they read
 * from. getFont resolves the name, asks open for it and turns to the fallback path when that
 * yields nothing. Returned pointers belong to the cache and end with freeInstance.
 */
#include "engine/assets/font_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/base/log.hpp"

namespace engine {

namespace {
std::unique_ptr<FontCache>& instance() {
    static std::unique_ptr<FontCache> p;
    return p;
}
constexpr int MAX_PIXEL_SIZE = 1024;
}  // namespace

FontCache& FontCache::getInstance() {
    if (!instance()) instance().reset(new FontCache());
    return *instance();
}

void FontCache::freeInstance() { instance().reset(); }

FontCache::FontCache() : _fallbackPath("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf") {
    // Only a library started here is shut down in the destructor; one already running is left to
    // whoever started it.
    if (!TTF_WasInit()) {
        if (TTF_Init() == 0)
            _ownsTtf = true;
        else
            logf(LogLevel::ERROR, "fonts: %s", TTF_GetError());
    }
}

FontCache::~FontCache() {
    // Fonts are closed while their bytes and the library are still there.
    for (auto& [key, e] : _fonts) TTF_CloseFont(e.font);
    _fonts.clear();
    if (_ownsTtf) TTF_Quit();
}

TTF_Font* FontCache::open(const std::string& fullPath, int pixelSize) {
    auto key = std::make_pair(fullPath, pixelSize);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) return it->second.font;
    auto data = FileUtils::getInstance().getDataFromFile(fullPath);
    if (!data || data->empty()) return nullptr;
    Entry e;
    e.bytes = std::make_shared<Bytes>(std::move(*data));
    SDL_RWops* rw = SDL_RWFromConstMem(e.bytes->data(), static_cast<int>(e.bytes->size()));
    if (!rw) return nullptr;
    // The 1 hands rw to SDL_ttf, which closes it even on failure; the bytes stay with the entry.
    e.font = TTF_OpenFontRW(rw, 1, pixelSize);
    if (!e.font) return nullptr;
    _fonts[key] = e;
    return e.font;
}

TTF_Font* FontCache::getFont(const std::string& fileName, int pixelSize) {
    // Clamping comes before the cache key is built, so 0 shares the entry of 1 and 5000 that of
    // 1024.
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    std::string full = fileName.empty() ? "" : FileUtils::getInstance().fullPathForFilename(fileName);
    TTF_Font* font = full.empty() ? nullptr : open(full, pixelSize);
    if (font) return font;
    if (_warned.insert(fileName).second)
        logf(LogLevel::WARNING, "font '%s' not found or unreadable; using DejaVu Sans Bold", fileName.c_str());
    font = open(_fallbackPath, pixelSize);
    if (!font && _warned.insert(_fallbackPath).second)
        logf(LogLevel::ERROR, "fallback font '%s' cannot be opened", _fallbackPath.c_str());
    return font;
}

}  // namespace engine
