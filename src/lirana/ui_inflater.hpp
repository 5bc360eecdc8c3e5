#pragma once

#include <string_view>

#include "engine/base/color.hpp"

namespace Lirana {

// Builds interface elements from layout data. Only the colour codes are needed so far.
class UIInflater {
public:
    // A hexadecimal number ("0x" accepted): alpha in bits 24..31, then red, green, blue. Text that is not
    // such a number gives `fallback`.
    static engine::Color4B getColorFromCode(std::string_view text, const engine::Color4B& fallback = {0, 0, 0, 0});
    // Whether the text is a colour code getColorFromCode reads.
    static bool isColorCode(std::string_view text);
};

}  // namespace Lirana
