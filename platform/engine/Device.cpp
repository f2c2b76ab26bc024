/*
 * Holds the current language in one atomic value and converts between languages and their codes.
 * Both conversions search kCodes, from either side, and fall back to English when no row matches.
 */
#include "Device.h"

#include "EngineReset.h"

#include <array>
#include <atomic>
#include <cctype>
#include <utility>

namespace engine {
namespace {

// A new LanguageType needs a row here, or languageCode() reports it as "en". The array size must
// equal the number of rows, since a spare one would hold a null code that languageFromLocale()
// then compares with.
constexpr std::array<std::pair<LanguageType, const char*>, 19> kCodes{{
    {LanguageType::English, "en"},    {LanguageType::Chinese, "zh"},   {LanguageType::French, "fr"},
    {LanguageType::Italian, "it"},    {LanguageType::German, "de"},    {LanguageType::Spanish, "es"},
    {LanguageType::Dutch, "nl"},      {LanguageType::Russian, "ru"},   {LanguageType::Korean, "ko"},
    {LanguageType::Japanese, "ja"},   {LanguageType::Hungarian, "hu"}, {LanguageType::Portuguese, "pt"},
    {LanguageType::Arabic, "ar"},     {LanguageType::Norwegian, "nb"}, {LanguageType::Polish, "pl"},
    {LanguageType::Turkish, "tr"},    {LanguageType::Ukrainian, "uk"}, {LanguageType::Romanian, "ro"},
    {LanguageType::Bulgarian, "bg"},
}};

std::atomic<LanguageType>& currentLanguage() {
    static std::atomic<LanguageType>* language = [] {
        auto* value = new std::atomic<LanguageType>{LanguageType::English}; // never destroyed
        addResetHook([value] { value->store(LanguageType::English); });
        return value;
    }();
    return *language;
}

} // namespace

LanguageType Device::getCurrentLanguage() { return currentLanguage().load(); }

void Device::setCurrentLanguage(LanguageType language) { currentLanguage().store(language); }

std::string Device::getCurrentLanguageCode() { return languageCode(getCurrentLanguage()); }

std::string Device::languageCode(LanguageType language) {
    for (const auto& [type, code] : kCodes) {
        if (type == language) return code;
    }
    return "en";
}

LanguageType Device::languageFromLocale(const std::string& locale) {
    // The language is the part before the region or script ("pt_BR", "zh-Hans", "en_US.UTF-8").
    std::string language;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char above 127 can have. "PT_br" yields "pt", and an empty locale
        // yields an empty string that matches no row.
        language.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // The table has only "nb" for Norwegian, so these two codes would otherwise end up as English.
    if (language == "no" || language == "nn") return LanguageType::Norwegian;
    for (const auto& [type, code] : kCodes) {
        if (language == code) return type;
    }
    return LanguageType::English;
}

void Device::reset() { setCurrentLanguage(LanguageType::English); }

} // namespace engine
