#pragma once

#include <functional>

#include "engine/base/ref.hpp"
#include "engine/scene/scene.hpp"

// Builds the next screen; answers none when the screen cannot be built.
using SceneFactory = std::function<engine::RefPtr<engine::Scene>()>;
