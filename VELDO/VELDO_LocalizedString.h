#pragma once

#include <map>
#include <string>
#include <string_view>

class VELDO_OdsReader;

// Localised texts and language-specific asset names.
//
// Texts come from the packaged strings file of the current language ("Localized_<code>", no
// extension), read once into a process-wide cache; a key the file lacks comes back as itself. The
// descriptions of the maker's apps come from a second table, filled from the downloaded spreadsheet.
// Both caches are guarded, so a download worker may rebuild the online table while the main thread
// reads it. Usage: `label->setString(VELDO_LocalizedString("exit", "Really sure to quit?"));`

/// The text of `key` for the current language, or `key` itself (the same pointer) when the strings
/// file lacks it. The text stays valid until `clearLocalizedString()`. The comment is for translators.
const char* VELDO_LocalizedString(const char* key, const char* comment = nullptr);

/// The language code of the device: "zh", "fr", "it", "de", "es", "ru", "ko", "ja" or "pt"; "en"
/// for every other language.
const char* currentLanguage();

/// base + "_" + language code + ("." + extension unless it is empty); base + "_en" + ... when that
/// file is not packaged (or empty).
std::string addLocalizedSuffix(const char* base, const char* extension);

/// The setting "AUDIO_LANGUAGE " (with its trailing blank); the device's code when unset.
std::string currentAudioLanguage();
/// Stores the audio language and flushes the settings.
void setCurrentAudioLanguage(const std::string& code);
/// As `addLocalizedSuffix`, with the audio language.
std::string addLocalizedAudioSuffix(const char* base, const char* extension);

/// Empties the text cache, so the next lookup reads the strings of the then-current language.
void clearLocalizedString();

/// Rebuilds the online descriptions from the spreadsheet's "App Descriptions" table (any letter
/// case); a reader without that table leaves the previous descriptions in place.
void createLocalizedStringOnline(VELDO_OdsReader* reader);

/// The online description of `key` in the current language, or `key` itself. A copy: the table
/// may be rebuilt at any time.
std::string VELDO_LocalizedStringOnline(const char* key, const char* comment = nullptr);

// ---- The strings-file format, for the reader above and for checking packaged files ----

/// One line of a strings file as (key, value); false for a line the reader ignores (a comment
/// marker anywhere, no "=", nothing before the "=").
bool parseLocalizedStringLine(std::string_view line, std::string& key, std::string& value);
/// Every entry of a strings file, the first line of a key winning.
std::map<std::string, std::string> parseLocalizedStrings(std::string_view text);
