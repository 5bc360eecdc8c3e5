#pragma once

#include <string>

#include "engine/assets/texture_2d.hpp"
#include "engine/fx/particle_description.hpp"

namespace engine {

// The texture a description names: its file beside `directory` (the description's own folder) or
// through the search paths, else its embedded image (base64 of a PNG, gzip'ed or plain).
// Empty when neither gives one; the emitter then draws plain squares.
RefPtr<Texture2D> loadParticleTexture(const ParticleDescription& description, const std::string& directory);

}  // namespace engine
