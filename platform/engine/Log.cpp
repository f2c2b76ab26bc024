/*
 * Sends each message, under one process-wide mutex, to the installed sink or, without one, to
 * stderr with a level prefix.
 */
#include "Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex& logMutex() {
    // Never deleted, so logging during static destruction still finds a live mutex.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

LogSink& logSink() {
    static LogSink* sink = new LogSink;
    return *sink;
}

void write(LogLevel level, const std::string& message) {
    std::lock_guard lock(logMutex());
    if (logSink()) {
        // Runs with the lock held: a sink must not log or call setLogSink, as the mutex is not
        // recursive.
        logSink()(level, message);
        return;
    }
    const char* prefix = level == LogLevel::Info ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
    std::fprintf(stderr, "%s%s\n", prefix, message.c_str());
}

} // namespace

void logInfo(const std::string& message) { write(LogLevel::Info, message); }
void logWarning(const std::string& message) { write(LogLevel::Warning, message); }
void logError(const std::string& message) { write(LogLevel::Error, message); }

void setLogSink(LogSink sink) {
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

} // namespace engine
