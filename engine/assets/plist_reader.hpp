#pragma once

#include <string>
#include <string_view>

#include "engine/base/value.hpp"

namespace engine {

// Reads XML property lists into Values: dict -> ValueMap, array -> ValueVector, string, integer, real,
// true/false, date and data (kept as their text). Content is outside input: malformed or too deeply
// nested lists give an error, never a crash.
class PlistReader {
public:
    static constexpr int MAX_DEPTH = 64;

    struct Result {
        Value value;
        std::string error;  // empty on success
        bool ok() const { return error.empty(); }
    };

    static Result parse(std::string_view xml);
    // Through FileUtils' search paths.
    static Result readFile(const std::string& name);
};

}  // namespace engine
