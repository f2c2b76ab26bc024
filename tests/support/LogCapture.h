/*
 * Diverts the engine's log sink into a vector of level and text pairs, which tests then count,
 * search or clear.
 */
#pragma once

#include "Log.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace test {

/// Collects engine log lines while it lives (instead of printing them), then restores stderr.
class LogCapture {
public:
    LogCapture() {
        // The sink holds this object's address, which is why copying is deleted.
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) { m_lines.emplace_back(level, line); });
    }
    // Runs before m_lines is destroyed, so no later line reaches a dead vector. It installs an
    // empty sink, not the previous one, so captures do not nest.
    ~LogCapture() { engine::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] int count(engine::LogLevel level) const {
        return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(),
                                              [level](const auto& l) { return l.first == level; }));
    }
    [[nodiscard]] int warnings() const { return count(engine::LogLevel::Warning); }
    /// True when some captured line holds `text`.
    [[nodiscard]] bool contains(const std::string& text) const {
        // A case-sensitive substring match; an empty text matches as soon as one line exists.
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const auto& line) { return line.second.find(text) != std::string::npos; });
    }
    [[nodiscard]] const std::vector<std::pair<engine::LogLevel, std::string>>& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    std::vector<std::pair<engine::LogLevel, std::string>> m_lines;
};

} // namespace test
