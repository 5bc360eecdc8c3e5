#pragma once

#include <string_view>

// One line through the engine log for content that cannot be used: which file, which field, why.
void reportDataError(std::string_view file, std::string_view field, std::string_view reason);
