#pragma once

#include <string>

#include "data/data_value.hpp"

namespace Quenda {
class Entity;
}

// Runs the command on the entity's component of that kind: an unknown kind, a missing component, a
// component that takes no commands or an unknown command end silently (false). Content names all four.
bool dispatchCommand(Quenda::Entity* entity, const std::string& kind, const std::string& command,
                     const DataMap& parameters);
