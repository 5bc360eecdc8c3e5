#pragma once

#include <string>

#include "engine/actions/action.hpp"
#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/scene/node.hpp"

// Pieces the selection screen and its planets share.
namespace selection_art {

// A picture of the loaded sheets, else a plain box of `fallback` size in `colour`.
engine::RefPtr<engine::Node> pictureOr(const std::string& frame, const engine::Size& fallback,
                                       const engine::Color4B& colour);
// The easing every move of the selection uses.
engine::RefPtr<engine::Action> eased(const engine::RefPtr<engine::Action>& a);

}  // namespace selection_art
