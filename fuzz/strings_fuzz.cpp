// The strings file: every line through the line reader, then the whole file as the packaged strings
// file of the current language, looked up key by key through the text cache.
#include "FuzzSupport.h"

#include "VELDO_LocalizedString.h"

#include "Device.h"
#include "FileUtils.h"

#include <cstring>

void fuzz::setUpTarget() {
    engine::Device::setCurrentLanguage(engine::LanguageType::English);
    engine::FileUtils::getInstance().setSearchPaths({fuzz::writableDirectory()});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::textOf(data, size);
    const auto entries = parseLocalizedStrings(text);

    (void)fuzz::writeFile("Localized_en", text);
    clearLocalizedString();
    for (const auto& [key, value] : entries) {
        if (key.find('\0') != std::string::npos) continue; // a C-string key cannot name it
        const char* found = VELDO_LocalizedString(key.c_str());
        fuzz::check(std::strcmp(found, value.c_str()) == 0, "the text cache disagrees with the file's reader");
    }
    clearLocalizedString();
    return 0;
}
