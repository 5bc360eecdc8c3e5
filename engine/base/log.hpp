#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { DEBUG, INFO, WARNING, ERROR };

// Receives every log line; tests install one to capture output.
using LogSink = std::function<void(LogLevel, std::string_view)>;

void log(LogLevel level, std::string_view message);
void logDebug(std::string_view message);
void logInfo(std::string_view message);
void logWarning(std::string_view message);
void logError(std::string_view message);
// printf-style convenience; the result is truncated at 4 KiB.
void logf(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Replaces the sink (an empty sink restores standard error); answers the previous one.
LogSink setLogSink(LogSink sink);
void setLogLevel(LogLevel minimum);
LogLevel getLogLevel();
const char* logLevelName(LogLevel level);

}  // namespace engine
