#pragma once

#include <functional>
#include <string>

#include "engine/base/value.hpp"

namespace edt {

// What the coded monster behaviours ask of their prototype: the animation states they play, the
// prototypes they build (by name or inline) and the tuning numbers they cannot do without.
class CodedLint {
public:
    // (file, field, what is wrong)
    using Problem = std::function<void(const std::string&, const std::string&, const std::string&)>;
    using Known = std::function<bool(const std::string&)>;
    // Checks an inline prototype record (file, field prefix).
    using Inline = std::function<void(const engine::ValueMap&, const std::string&, const std::string&)>;

    CodedLint(Problem problem, Known prototype, Inline checkInline)
        : _problem(std::move(problem)), _prototype(std::move(prototype)), _inline(std::move(checkInline)) {}

    // The prototype's behaviour class, when it is a coded one (`at` prefixes its fields).
    void checkPrototype(const engine::ValueMap& proto, const std::string& file, const std::string& at);

private:
    Problem _problem;
    Known _prototype;
    Inline _inline;
};

}  // namespace edt
