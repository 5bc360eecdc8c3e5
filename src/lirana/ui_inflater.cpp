/*
 * Reads hexadecimal text as a packed colour. The conversion and the validity check share one
 * parser, so they cannot disagree about what a colour code is.
 */
#include "lirana/ui_inflater.hpp"

#include <cstdint>

namespace Lirana {

namespace {
bool parseHex(std::string_view text, uint32_t& out) {
    // The prefix goes before the length check, so "0x" alone counts as empty and is refused.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    // Up to eight digits: a longer code would lose its high bits silently.
    if (text.empty() || text.size() > 8) return false;
    uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return false;
        }
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 16 + 15 = 31.
        v = v << 4 | uint32_t(d);
    }
    out = v;
    return true;
}
}  // namespace

engine::Color4B UIInflater::getColorFromCode(std::string_view text, const engine::Color4B& fallback) {
    uint32_t v;
    if (!parseHex(text, v)) return fallback;
    // Six digits leave the top byte zero: "FF8000" is red 255, green 128, blue 0 and alpha 0.
    return engine::Color4B(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24));
}

bool UIInflater::isColorCode(std::string_view text) {
    uint32_t v;
    return parseHex(text, v);
}

}  // namespace Lirana
