/*
 * Sends each log line to an installed sink or, when there is none, to standard error. The level
 * helpers and logf all end in log, which holds one mutex while it picks the destination and
 * writes, so setLogSink cannot swap the sink in the middle of a call.
 */
#include "engine/base/log.hpp"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
LogLevel g_minimum = LogLevel::INFO;
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::DEBUG: return "debug";
        case LogLevel::INFO: return "info";
        case LogLevel::WARNING: return "warning";
        case LogLevel::ERROR: return "error";
    }
    return "?";
}

void log(LogLevel level, std::string_view message) {
    // The sink runs with this mutex held, so it must not call log or setLogSink itself: the mutex
    // is not recursive.
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        currentSink()(level, message);  // a capturing sink sees every level
        return;
    }
    if (level < g_minimum) return;
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(message.size()), message.data());
}

void logDebug(std::string_view m) { log(LogLevel::DEBUG, m); }
void logInfo(std::string_view m) { log(LogLevel::INFO, m); }
void logWarning(std::string_view m) { log(LogLevel::WARNING, m); }
void logError(std::string_view m) { log(LogLevel::ERROR, m); }

void logf(LogLevel level, const char* format, ...) {
    char buf[4096];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the full length, not the stored one: a result of 5000 is cut to 4095, the
    // characters before the terminator.
    log(level, std::string_view(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1));
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    LogSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

void setLogLevel(LogLevel minimum) { g_minimum = minimum; }
LogLevel getLogLevel() { return g_minimum; }

}  // namespace engine
