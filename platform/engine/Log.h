#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Process-wide log. Thread-safe. Messages start with the facility's tag, e.g. "SETTINGS: ...".
void logInfo(const std::string& message);
void logWarning(const std::string& message);
void logError(const std::string& message);

/// Replaces where log lines go (stderr by default); an empty function restores stderr. For the host and tests.
using LogSink = std::function<void(LogLevel, const std::string&)>;
void setLogSink(LogSink sink);

} // namespace engine
