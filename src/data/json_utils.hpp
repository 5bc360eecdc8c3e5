#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/data_value.hpp"

namespace Lirana {

// Where and why a text failed to parse.
struct JsonParseError {
    size_t offset = 0;  // in bytes from the start of the text
    size_t line = 0;    // from 1
    size_t column = 0;  // from 1, in bytes
    std::string message;
};

class JsonUtils {
public:
    // Deeper texts are refused rather than built: trees are walked recursively elsewhere.
    static constexpr int MAX_DEPTH = 256;

    // Null when the text does not parse. The text is taken with its length (no NUL needed).
    static DataValue getValueFromJson(std::string_view text);
    static bool parse(std::string_view text, DataValue& out, JsonParseError* error = nullptr);
    // Parses a writable buffer in place: buffer[size] must exist and be NUL. The buffer is clobbered.
    static bool parseInPlace(char* buffer, size_t size, DataValue& out, JsonParseError* error = nullptr);

    // How numbers with a fraction are written: the game's "%g" form, or for the content tools the
    // shortest text that reads back as the same double.
    enum class NumberForm { PRINTF_G, SHORTEST };

    // The JSON text (pretty: indented by 4 spaces; else compact). Empty on failure (a value nested
    // deeper than MAX_DEPTH), which no valid text is.
    static std::string getJsonFromValue(const DataValue& value, bool pretty, NumberForm numbers = NumberForm::PRINTF_G);

    // Independent of the locale. NaN and infinities have no JSON form: they are written as null.
    static size_t formatNumber(double v, char* buffer, size_t size, NumberForm form = NumberForm::PRINTF_G);
};

}  // namespace Lirana
