#pragma once

#include <map>
#include <mutex>
#include <string>

namespace engine {

/// The engine's key-value settings store. Values live in memory and reach the disk on `flush`, which
/// replaces one file in the writable directory atomically. Keys are exact byte strings (case, blanks and
/// all). A missing file starts empty; a truncated or corrupt one starts empty with a logged warning, and
/// the next flush writes a good file. Thread-safe, though the game uses it from the main thread.
/// Usage: `auto& ud = UserDefault::getInstance(); ud.setBoolForKey("ISVOTED", true); ud.flush();`
class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.store";

    static UserDefault& getInstance();

    // Reads: the default when the key is missing or its value does not read as the asked type.
    [[nodiscard]] bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    [[nodiscard]] int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    [[nodiscard]] float getFloatForKey(const std::string& key, float defaultValue = 0.f) const;
    [[nodiscard]] double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    [[nodiscard]] std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;

    // Writes stay in memory until `flush`.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    /// Writes every value to the file (atomic replace). False, with a warning, when the write failed;
    /// the values stay in memory for the next try.
    bool flush();
    [[nodiscard]] int getFlushCount() const;               ///< flush calls since the last reset
    [[nodiscard]] std::string getFilePath() const;         ///< writable path + kFileName

    /// Forgets the values in memory and the flush count, as a fresh process would; the file is read again
    /// (from the writable path set by then) on the next access. Unflushed values are lost, by design.
    void reset();
    /// `reset` followed by reading the file at once.
    void reload();

    /// The file's text for a set of values, and back; exposed for tests of the format. `decode` returns
    /// false, leaving `values` empty, when the text is not a whole, intact store.
    [[nodiscard]] static std::string encode(const std::map<std::string, std::string>& values);
    [[nodiscard]] static bool decode(const std::string& text, std::map<std::string, std::string>& values);

private:
    UserDefault() = default;

    void ensureLoadedLocked() const;
    [[nodiscard]] const std::string* findLocked(const std::string& key) const;
    void setLocked(const std::string& key, std::string value);

    mutable std::mutex m_mutex;
    // Values are held as text; each getter reads the text as its own type.
    mutable std::map<std::string, std::string> m_values;
    mutable bool m_loaded = false;
    mutable std::string m_path;
    int m_flushCount = 0;
};

} // namespace engine
