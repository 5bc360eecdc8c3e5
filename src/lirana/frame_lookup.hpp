#pragma once

#include <string>

#include "engine/assets/sprite_frame.hpp"

namespace Lirana {

// Pictures for the toolkit's factories: none when missing, with one log line naming the picture.
class FrameLookup {
public:
    // The whole picture of an image file.
    static engine::RefPtr<engine::SpriteFrame> fromFile(const std::string& file);
    // A frame of a loaded sheet.
    static engine::RefPtr<engine::SpriteFrame> fromName(const std::string& name);
};

}  // namespace Lirana
