/*
 * Keeps key-value settings as text in one map and stores them in a single checksummed file. The
 * typed getters and setters take m_mutex, then go through findLocked or setLocked, which load the
 * file on first access. Setters turn a value into text and getters parse that text again, so a
 * type mismatch shows up only on reading. flush writes what encode builds, and loading keeps only
 * what decode finds whole. Methods ending in Locked expect the caller to hold m_mutex already.
 */
#include "UserDefault.h"

#include "EngineReset.h"
#include "FileUtils.h"
#include "Log.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>

namespace engine {
namespace {

// The number and newline are part of the match, so a file whose first line differs in any byte is
// rejected whole.
constexpr std::string_view kHeader = "pimbora-settings 1\n";
// An entry must start with a digit, so a line starting with this word cannot be mistaken for one.
constexpr std::string_view kTrailer = "end ";
// Caps the digits before any parsing, so a damaged length or count cannot run on through the text.
constexpr std::size_t kMaxLengthDigits = 10;

uint32_t checksumOf(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes a uInt length; feed the text in pieces so any size is fine.
    while (!bytes.empty()) {
        // A piece is at most 2^30 bytes, which fits uInt; passing the running crc back in gives
        // the same result as one pass over the whole text.
        auto piece = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), piece);
        bytes.remove_prefix(piece);
    }
    return static_cast<uint32_t>(crc);
}

// Leading zeros are kept because decode expects exactly 8 digits: 42 becomes "0000002a". The ninth
// byte of the buffer is the terminating zero.
std::string hex8(uint32_t value) {
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08x", value);
    return buffer;
}

/// Reads "<digits><terminator>" at `pos`; false when malformed.
bool readNumber(std::string_view text, std::size_t& pos, char terminator, std::size_t& out) {
    std::size_t end = text.find(terminator, pos);
    // Rejects a missing terminator, an empty number and more than kMaxLengthDigits digits.
    if (end == std::string_view::npos || end == pos || end - pos > kMaxLengthDigits) return false;
    const char* first = text.data() + pos;
    const char* last = text.data() + end;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // A number too large for size_t sets ec, and a stray character such as the x in "12x:" leaves
    // ptr short of last. pos has not moved in either case.
    if (ec != std::errc() || ptr != last) return false;
    pos = end + 1;
    return true;
}

/// Reads "<length>:<bytes>" at `pos`, followed by `after`.
bool readField(std::string_view text, std::size_t& pos, char after, std::string& out) {
    std::size_t length = 0;
    if (!readNumber(text, pos, ':', length)) return false;
    // The order matters: once length is known to fit in the rest of the text, pos + length cannot
    // wrap, and the second test makes sure the byte after the field exists before it is read. For
    // "4:true" plus a newline, pos is 2 after the number, the newline is found at 6 and pos ends
    // at 7.
    if (length > text.size() - pos || pos + length >= text.size() || text[pos + length] != after) return false;
    out.assign(text.substr(pos, length));
    pos += length + 1;
    return true;
}

// Succeeds only when the entire text is one number in range for T. As an int, "3.5" stops at the
// dot and fails, and so does "true"; the getters then return their default.
template <class T>
bool parseWhole(const std::string& text, T& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && first != last;
}

// to_chars without a precision writes the shortest text that from_chars reads back to the same
// value of the same type, whatever the locale.
template <class T>
std::string shortestText(T value) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

} // namespace

// The function-local static makes the first call create the store once even with several threads
// calling. Since the store is never deleted, the raw pointer held by the reset hook stays valid.
UserDefault& UserDefault::getInstance() {
    static UserDefault* instance = [] {
        auto* store = new UserDefault; // never destroyed
        // A reset stands for a fresh process: unflushed values go, the file is read again.
        addResetHook([store] { store->reset(); });
        return store;
    }();
    return *instance;
}

// File layout, one entry per line after the header, keys in byte order:
//   pimbora-settings 1
//   <key length>:<key bytes>=<value length>:<value bytes>
//   end <entry count> <crc32 of every byte before this line, 8 lower-case hex digits>
// Lengths make any byte (blanks, '=', newlines) safe in keys and values; the trailer catches a
// truncated or damaged file.
std::string UserDefault::encode(const std::map<std::string, std::string>& values) {
    std::string text(kHeader);
    for (const auto& [key, value] : values) {
        // Sizes count bytes, not characters. The pair ISVOTED and true becomes "7:ISVOTED=4:true"
        // and a newline. The map is sorted, so equal settings give identical files.
        text += std::to_string(key.size()) + ':' + key + '=' + std::to_string(value.size()) + ':' + value + '\n';
    }
    // Taken before the trailer is added, so it covers the header and the entries, the same range
    // decode checks up to bodyEnd.
    uint32_t crc = checksumOf(text);
    text += std::string(kTrailer) + std::to_string(values.size()) + ' ' + hex8(crc) + '\n';
    return text;
}

// Checks the header, the entries, the count and then the checksum, and stops at the first
// mismatch.
bool UserDefault::decode(const std::string& input, std::map<std::string, std::string>& values) {
    values.clear();
    std::string_view text(input);
    if (!text.starts_with(kHeader)) return false;
    std::size_t pos = kHeader.size();
    // Entries gather here and move to values only after the last check, so a failure halfway
    // leaves values empty rather than partly filled.
    std::map<std::string, std::string> read;
    while (pos < text.size() && text.substr(pos, kTrailer.size()) != kTrailer) {
        std::string key, value;
        if (!readField(text, pos, '=', key) || !readField(text, pos, '\n', value)) return false;
        if (!read.emplace(std::move(key), std::move(value)).second) return false; // a writer never repeats a key
    }
    if (pos >= text.size()) return false; // no trailer: truncated
    std::size_t bodyEnd = pos;
    pos += kTrailer.size();
    std::size_t count = 0;
    if (!readNumber(text, pos, ' ', count) || count != read.size()) return false;
    // What is left must be 8 hex digits and one newline; text added after the trailer makes the
    // file invalid.
    if (text.size() - pos != 9 || text.back() != '\n') return false;
    if (text.substr(pos, 8) != hex8(checksumOf(text.substr(0, bodyEnd)))) return false;
    values = std::move(read);
    return true;
}

// Callers must hold m_mutex. It is const because getters trigger it, which is why the fields it
// fills are mutable.
void UserDefault::ensureLoadedLocked() const {
    if (m_loaded) return;
    // Set before the file is looked at, so a missing or damaged file is tried and logged once, not
    // on each access, until reset clears the flag.
    m_loaded = true;
    // Fixed at load time: flush writes to the path that was read, even if the writable path
    // changes in between.
    m_path = FileUtils::getInstance().getWritablePath() + kFileName;
    m_values.clear();
    auto& files = FileUtils::getInstance();
    if (!files.isFileExist(m_path)) {
        logWarning("SETTINGS: no settings file at " + m_path + ", using defaults");
        return;
    }
    if (!decode(files.getStringFromFile(m_path), m_values)) {
        logWarning("SETTINGS: settings file " + m_path + " is truncated or corrupt, using defaults");
    }
}

// The pointer leads into m_values, so it may be used only while the lock is held and before the
// map changes. The getters copy or parse the text before they return.
const std::string* UserDefault::findLocked(const std::string& key) const {
    ensureLoadedLocked();
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

void UserDefault::setLocked(const std::string& key, std::string value) {
    ensureLoadedLocked();
    m_values[key] = std::move(value);
}

// Accepts 1 and 0 too, so a value stored by setIntegerForKey can be read as a bool. Other text,
// such as "2", gives the default.
bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard lock(m_mutex);
    const std::string* text = findLocked(key);
    if (!text) return defaultValue;
    if (*text == "true" || *text == "1") return true;
    if (*text == "false" || *text == "0") return false;
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard lock(m_mutex);
    const std::string* text = findLocked(key);
    int value = 0;
    return text && parseWhole(*text, value) ? value : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    std::lock_guard lock(m_mutex);
    const std::string* text = findLocked(key);
    float value = 0.f;
    return text && parseWhole(*text, value) ? value : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    std::lock_guard lock(m_mutex);
    const std::string* text = findLocked(key);
    double value = 0.0;
    return text && parseWhole(*text, value) ? value : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(m_mutex);
    const std::string* text = findLocked(key);
    return text ? *text : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard lock(m_mutex);
    setLocked(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard lock(m_mutex);
    setLocked(key, std::to_string(value));
}

// Formats as float rather than widening to double first: 0.1f is stored as "0.1", not as
// "0.10000000149011612".
void UserDefault::setFloatForKey(const std::string& key, float value) {
    std::lock_guard lock(m_mutex);
    setLocked(key, shortestText(value));
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard lock(m_mutex);
    setLocked(key, shortestText(value));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard lock(m_mutex);
    setLocked(key, value);
}

bool UserDefault::flush() {
    std::lock_guard lock(m_mutex);
    // Without this, a flush before any other access would have no path and would replace the
    // stored settings with an empty set.
    ensureLoadedLocked();
    // Counts attempts, so a failed write is included.
    ++m_flushCount;
    if (!FileUtils::getInstance().writeStringToFile(encode(m_values), m_path)) {
        logWarning("SETTINGS: could not write " + m_path + "; values kept in memory");
        return false;
    }
    return true;
}

int UserDefault::getFlushCount() const {
    std::lock_guard lock(m_mutex);
    return m_flushCount;
}

std::string UserDefault::getFilePath() const {
    std::lock_guard lock(m_mutex);
    // Before loading, the path is worked out from the current writable path without reading the
    // file.
    return m_loaded ? m_path : FileUtils::getInstance().getWritablePath() + kFileName;
}

// Clearing m_loaded is what makes the next access read the file again and work out m_path anew.
void UserDefault::reset() {
    std::lock_guard lock(m_mutex);
    m_values.clear();
    m_loaded = false;
    m_path.clear();
    m_flushCount = 0;
}

void UserDefault::reload() {
    // reset takes m_mutex itself and the mutex is not recursive, so the lock below must come after
    // this call.
    reset();
    std::lock_guard lock(m_mutex);
    ensureLoadedLocked();
}

} // namespace engine
