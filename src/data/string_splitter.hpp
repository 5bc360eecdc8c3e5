#pragma once

#include <string_view>

#include "data/data_value.hpp"

class StringSplitter {
public:
    // Appends every piece between separators; adjacent or trailing separators give empty pieces.
    static void split(std::string_view text, char separator, DataList& out);
};
