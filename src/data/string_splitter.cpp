/*
 * Cuts a text at each separator and appends the pieces to the list: "a,,b," cut at ',' gives "a",
 * "", "b" and "", and an empty text gives one empty piece.
 */
#include "data/string_splitter.hpp"

void StringSplitter::split(std::string_view text, char separator, DataList& out) {
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return;
        }
        out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}
