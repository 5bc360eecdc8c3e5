#pragma once

#include <string>

#include "engine/assets/sprite_frame.hpp"

namespace Mirel::Common {

// The sheet that holds the library's own pictures.
inline constexpr const char* RESOURCES_FILE = "mirelres.plist";

// Adds the sheet's frames to the sprite-frame cache. Called once at launch.
void initResources();

// The frame of that name from the cache; when the sheet has none, the whole image file of that name,
// remembered in the cache under it. None, with a log line, when neither exists.
engine::RefPtr<engine::SpriteFrame> frameNamed(const std::string& name);

}  // namespace Mirel::Common
