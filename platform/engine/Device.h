#pragma once

#include <string>

namespace engine {

/// The languages the engine can report for the device.
enum class LanguageType {
    English,
    Chinese,
    French,
    Italian,
    German,
    Spanish,
    Dutch,
    Russian,
    Korean,
    Japanese,
    Hungarian,
    Portuguese,
    Arabic,
    Norwegian,
    Polish,
    Turkish,
    Ukrainian,
    Romanian,
    Bulgarian,
};

/// What the engine knows about the device. The host sets the language from the platform's locale;
/// tests set it directly. Safe from any thread.
class Device {
public:
    [[nodiscard]] static LanguageType getCurrentLanguage();
    static void setCurrentLanguage(LanguageType language);

    /// Two-letter ISO 639-1 code of the current language ("en", "zh", "pt", ...).
    [[nodiscard]] static std::string getCurrentLanguageCode();
    [[nodiscard]] static std::string languageCode(LanguageType language);
    /// A locale or language code such as "it", "pt_BR" or "zh-Hans" → its language; English when unknown.
    [[nodiscard]] static LanguageType languageFromLocale(const std::string& locale);

    static void reset();   ///< back to English (tests start fresh)
};

} // namespace engine
