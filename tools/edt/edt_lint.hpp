#pragma once

#include <string>

#include "tools/edt/edt_commands.hpp"

namespace edt {

// Checks a built content pack before anyone plays it: every reference between its files, and the
// names the game builds by name. Prints each problem as "FILE: FIELD: what is wrong"; FAILED if any.
int lint(const std::string& key, const std::string& contentDir, Streams io);

}  // namespace edt
