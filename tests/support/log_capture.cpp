/*
 * Swaps the engine's log sink for one that stores each line, and puts the previous sink back on
 * destruction.
 */
#include "tests/support/log_capture.hpp"

namespace testing_support {

LogCapture::LogCapture() {
    _previous = engine::setLogSink([this](engine::LogLevel, std::string_view m) { _lines.emplace_back(m); });
}

LogCapture::~LogCapture() { engine::setLogSink(std::move(_previous)); }

int LogCapture::count(const std::string& text) const {
    int n = 0;
    // A line holding the text twice still counts once.
    for (const auto& l : _lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace testing_support
