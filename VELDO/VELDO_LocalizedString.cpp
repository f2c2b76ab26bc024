/*
 * Finds texts in the device's language from two separate caches and picks language-specific file
 * names. Packaged texts load lazily: a lookup on an empty cache builds the file name with the same
 * suffix helper as the assets, parses the file and keeps the result until it is cleared. Online
 * texts arrive in one call that turns spreadsheet cells into a table by language and key, which
 * lookups read through a shared pointer. Each cache has its own mutex, and in both a key without a
 * text comes back as the key.
 */
#include "VELDO_LocalizedString.h"

#include "VELDO_Bridge.h"
#include "VELDO_OdsReader.h"

#include "Device.h"
#include "FileUtils.h"
#include "Log.h"
#include "UserDefault.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr const char* kStringsBase = "Localized";
constexpr const char* kFallbackLanguage = "en";
constexpr const char* kAudioLanguageKey = "AUDIO_LANGUAGE "; // the trailing blank belongs to the key
constexpr const char* kDescriptionsTable = "App Descriptions";

using OnlineTable = std::map<std::string, std::map<std::string, std::string>>;

// The mutex guards both other fields. The map is filled only while empty, so loading never
// replaces a text that was already handed out.
struct TextCache {
    std::mutex mutex;
    std::map<std::string, std::string> texts;
    bool missingReported = false; // the "Error" event goes out once, not on every lookup
};

TextCache& textCache() {
    static TextCache* cache = new TextCache; // never destroyed: returned texts point into it
    return *cache;
}

// The table is replaced, not edited, so the mutex need only cover copying or swapping the pointer.
// Starting with an empty table spares readers a null check.
struct OnlineCache {
    std::mutex mutex;
    std::shared_ptr<const OnlineTable> table = std::make_shared<const OnlineTable>();
};

OnlineCache& onlineCache() {
    static OnlineCache* cache = new OnlineCache;
    return *cache;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view dropLeading(std::string_view text, char c) {
    while (!text.empty() && text.front() == c) text.remove_prefix(1);
    return text;
}

std::string_view dropTrailing(std::string_view text, char c) {
    while (!text.empty() && text.back() == c) text.remove_suffix(1);
    return text;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a UTF-8 byte can have.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* codeFor(engine::LanguageType language) {
    switch (language) {
    case engine::LanguageType::Chinese: return "zh";
    case engine::LanguageType::French: return "fr";
    case engine::LanguageType::Italian: return "it";
    case engine::LanguageType::German: return "de";
    case engine::LanguageType::Spanish: return "es";
    case engine::LanguageType::Russian: return "ru";
    case engine::LanguageType::Korean: return "ko";
    case engine::LanguageType::Japanese: return "ja";
    case engine::LanguageType::Portuguese: return "pt";
    default: return kFallbackLanguage;
    }
}

// Only the requested language's file is checked; the English name is returned unchecked. Base
// "menu", code "fr" and extension "png" give menu_fr.png when packaged, otherwise menu_en.png. A
// null base counts as empty.
std::string suffixed(const char* base, const std::string& code, const char* extension) {
    const std::string safeBase = base ? base : "";
    const std::string suffix = (extension && extension[0] != '\0') ? std::string(".") + extension : std::string();
    std::string candidate = safeBase + "_" + code + suffix;
    if (VELDO_Bridge::sharedBridge()->existBundleFile(candidate.c_str())) return candidate;
    return safeBase + "_" + kFallbackLanguage + suffix;
}

} // namespace

bool parseLocalizedStringLine(std::string_view line, std::string& key, std::string& value) {
    if (line.find("/*") != std::string_view::npos || line.find("//") != std::string_view::npos ||
        line.find("*/") != std::string_view::npos) {
        return false;
    }
    const std::size_t equals = line.find('=');
    // The key ends one character before the "=" (the blank of the usual layout); with nothing before
    // the "=" there is no key at all.
    if (equals == std::string_view::npos || equals == 0) return false;

    // In `"exit" = "Quit?";` the "=" is at index 7, so the first 6 characters are taken and lose
    // their quotes, leaving exit. Without blanks it is at 6 and the cut removes the closing quote
    // itself, which gives the same key.
    std::string_view k = trimBlanks(line.substr(0, equals - 1));
    k = dropTrailing(dropLeading(k, '"'), '"');
    std::string_view v = trimBlanks(line.substr(equals + 1));
    // The semicolon stands behind the closing quote, so it has to be dropped first for that quote
    // to be reached.
    v = dropTrailing(dropTrailing(dropLeading(v, '"'), ';'), '"');

    key.assign(k);
    value.clear();
    value.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Only a backslash followed by n becomes a line break; other escapes stay as written, as
        // does a lone backslash at the end.
        if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == 'n') {
            value.push_back('\n');
            ++i;
        } else {
            value.push_back(v[i]);
        }
    }
    return true;
}

std::map<std::string, std::string> parseLocalizedStrings(std::string_view text) {
    std::map<std::string, std::string> entries;
    std::string key, value;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (parseLocalizedStringLine(line, key, value)) entries.try_emplace(key, value); // the first line wins
        // A last line without a newline has been taken whole by substr and handled above, so the
        // loop can stop.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return entries;
}

const char* VELDO_LocalizedString(const char* key, const char* /*comment*/) {
    if (key == nullptr) return "";
    auto& cache = textCache();
    std::optional<std::string> missingLabel;
    {
        std::lock_guard lock(cache.mutex);
        if (cache.texts.empty()) {
            const std::string name = addLocalizedSuffix(kStringsBase, "");
            auto& files = engine::FileUtils::getInstance();
            const std::string fullPath = files.fullPathForFilename(name);
            const std::string text = fullPath.empty() ? std::string() : files.getStringFromFile(fullPath);
            if (text.empty()) {
                // The next lookup tries again; only the first failure is reported.
                if (!cache.missingReported) {
                    cache.missingReported = true;
                    missingLabel = "Buffer NULL fileName: " + name + " fullPath: " + fullPath +
                                   " currentLanguage: " + currentLanguage();
                }
            } else {
                cache.texts = parseLocalizedStrings(text);
            }
        }
        // The first failure is reported below, after the lock is gone: the mutex is not recursive,
        // so a lookup made from the logging or tracking code would otherwise block. Later failures
        // pass through here, find nothing in the empty map and return the key.
        if (!missingLabel) {
            const auto found = cache.texts.find(key);
            return found != cache.texts.end() ? found->second.c_str() : key;
        }
    }
    engine::logWarning("LOCALIZATION: no strings file for '" + std::string(currentLanguage()) + "'");
    VELDO_Bridge::sharedBridge()->trackEvent("Error", "VELDO_LocalizedString", missingLabel->c_str(), 0);
    return key;
}

const char* currentLanguage() {
    return codeFor(engine::Device::getCurrentLanguage());
}

std::string addLocalizedSuffix(const char* base, const char* extension) {
    return suffixed(base, currentLanguage(), extension);
}

std::string currentAudioLanguage() {
    return engine::UserDefault::getInstance().getStringForKey(kAudioLanguageKey, currentLanguage());
}

void setCurrentAudioLanguage(const std::string& code) {
    auto& settings = engine::UserDefault::getInstance();
    settings.setStringForKey(kAudioLanguageKey, code);
    settings.flush();
}

std::string addLocalizedAudioSuffix(const char* base, const char* extension) {
    return suffixed(base, currentAudioLanguage(), extension);
}

void clearLocalizedString() {
    auto& cache = textCache();
    std::lock_guard lock(cache.mutex);
    cache.texts.clear();
    // Lets a missing file be reported again, for instance after a change of language.
    cache.missingReported = false;
}

void createLocalizedStringOnline(VELDO_OdsReader* reader) {
    if (reader == nullptr || reader->getTables().empty() || !reader->ExistTable(kDescriptionsTable)) return;
    // Relies on the successful ExistTable call above having made the descriptions the current
    // table, so the two must stay in this order.
    const OdsTable& descriptions = *reader->getCurrentTable();

    // Row 1 names the language of each column.
    std::map<int, std::string> languageOfColumn;
    // A pass of its own, so the headers are known before any text is filed. Lower case lets
    // "pt-BR" match the check below.
    for (const auto& cell : descriptions.cells) {
        if (cell.row == 1) languageOfColumn[cell.column] = lowerCase(cell.text);
    }
    auto table = std::make_shared<OnlineTable>();
    std::string key;
    // Needs a row's first-column cell to come before its other cells, since the key carries over
    // from one cell to the next.
    for (const auto& cell : descriptions.cells) {
        if (cell.row == 1) continue;
        if (cell.column == 1) {
            key = cell.text;
            continue;
        }
        if (key.empty()) continue;
        // A row without a key of its own continues the key above it.
        std::string language = languageOfColumn[cell.column];
        if (language == "zh-hant") continue;
        // Filed under "pt" because that is the code currentLanguage() returns; under "pt-br" no
        // lookup would find the text.
        if (language == "pt-br") language = "pt";
        (*table)[language].try_emplace(key, cell.text); // the first text for a language wins
    }
    // Built aside and swapped in whole, so readers see the old table or the new one, never a mix.
    auto& cache = onlineCache();
    std::lock_guard lock(cache.mutex);
    cache.table = std::move(table);
}

std::string VELDO_LocalizedStringOnline(const char* key, const char* /*comment*/) {
    if (key == nullptr) return {};
    std::shared_ptr<const OnlineTable> table;
    {
        auto& cache = onlineCache();
        std::lock_guard lock(cache.mutex);
        // The copied pointer keeps this table alive through the search, even if a rebuild swaps in
        // another one once the lock is released.
        table = cache.table;
    }
    const auto language = table->find(currentLanguage());
    if (language == table->end()) return key;
    const auto text = language->second.find(key);
    return text != language->second.end() ? text->second : std::string(key);
}
