#pragma once

#include <string>
#include <vector>

#include "engine/base/log.hpp"

namespace testing_support {

// Captures every log line while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return _lines; }
    // How many lines contain the text.
    int count(const std::string& text) const;
    bool contains(const std::string& text) const { return count(text) > 0; }
    void clear() { _lines.clear(); }

private:
    std::vector<std::string> _lines;
    engine::LogSink _previous;
};

}  // namespace testing_support
