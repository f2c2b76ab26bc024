/*
 * Builds text labels whose font source follows the device language: the system font for the
 * languages isOriental accepts, and for Arabic on request, otherwise the descriptor's TrueType
 * file. The shorter create forms fill in defaults and end in the longest one, which also sets the
 * vertical offset that placers add to y. The language is read again on each call, so a label keeps
 * the font source it was created with, while a later re-casing goes by the language of that
 * moment.
 */
#include "VELDO_LabelTTF.h"

#include <cstring>

namespace {

// Alpha 100 of 255 leaves the shadow about 39% opaque.
constexpr engine::Color4B kShadowColor{0, 0, 0, 100};
constexpr engine::Size kShadowOffset{-2.f, -2.f};
constexpr float kTightLineSpacingFactor = -0.3f;

bool deviceIsOriental() {
    return isOriental(engine::Device::getCurrentLanguage());
}

// NOTE: explicit ranges rather than toupper/tolower: those are undefined for the negative chars of
// UTF-8 bytes and, under another locale, could change them.
std::string recased(const std::string& text, bool upper) {
    std::string out = text;
    // Bytes of multi-byte UTF-8 characters lie outside both ranges, so "café" becomes "CAFé".
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace

// Adding a language here changes three things together: the font source in create, the values
// customFont and customVOffset return, and whether text is re-cased.
bool isOriental(engine::LanguageType language) {
    using engine::LanguageType;
    return language == LanguageType::Chinese || language == LanguageType::Russian ||
           language == LanguageType::Korean || language == LanguageType::Japanese;
}

bool isArabic(engine::LanguageType language) {
    return language == engine::LanguageType::Arabic;
}

// For fontGateAlt this gives "Trebuchet MS Bold.ttf" in Korean and "LuckiestGuy.ttf" in French.
// The create functions do not consult it: in Korean they use the system font.
const char* customFont(const _csFont& font) {
    return deviceIsOriental() ? font.altFontFile : font.fontFile;
}

float customVOffset(const _csFont& font) {
    return deviceIsOriental() ? font.altVerticalOffset : font.verticalOffset;
}

VELDO_LabelTTF* VELDO_LabelTTF::create(const std::string& text, const _csFont& font, float size, bool shadow) {
    // The final false keeps Arabic on the TrueType file; only the longest form can ask for the
    // system font there.
    return create(text, font, size, shadow, engine::Size::ZERO, engine::TextHAlignment::CENTER,
                  engine::TextVAlignment::TOP, false);
}

VELDO_LabelTTF* VELDO_LabelTTF::create(const std::string& text, const _csFont& font, float size, bool shadow,
                                       const engine::Size& dimensions, engine::TextHAlignment hAlignment) {
    return create(text, font, size, shadow, dimensions, hAlignment, engine::TextVAlignment::TOP, false);
}

VELDO_LabelTTF* VELDO_LabelTTF::create(const std::string& text, const _csFont& font, float size, bool shadow,
                                       const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                       engine::TextVAlignment vAlignment) {
    return create(text, font, size, shadow, dimensions, hAlignment, vAlignment, false);
}

VELDO_LabelTTF* VELDO_LabelTTF::create(const std::string& text, const _csFont& font, float size, bool shadow,
                                       const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                       engine::TextVAlignment vAlignment, bool arabicSystemFont) {
    auto* label = new VELDO_LabelTTF();
    label->setAlignment(hAlignment, vAlignment);
    label->m_verticalOffset = 0.f;
    const engine::LanguageType language = engine::Device::getCurrentLanguage();
    if (isOriental(language) || (arabicSystemFont && isArabic(language))) {
        (void)label->initWithSystemFont(text, kSystemFontName, size);   // cannot fail
    } else {
        // The strcmp below needs a non-null pointer.
        const char* file = font.fontFile ? font.fontFile : "";
        if (!label->initWithTTF(text, file, size)) {
            // Deleted directly, because the label has not been handed to the autorelease pool yet.
            delete label;
            return nullptr;
        }
        // The factor belongs to the file, so system-font labels keep 0. With fontGate at size 120
        // the offset is -0.1 × 120 = -12.
        label->m_verticalOffset = font.verticalOffset * size;
        // Compares the names by content, since equal names may sit at different addresses. Size 40
        // gives a spacing of -12.
        if (std::strcmp(file, kTightFontFile) == 0) label->setLineSpacing(size * kTightLineSpacingFactor);
    }
    label->autorelease();
    label->setDimensions(dimensions.width, dimensions.height);
    if (shadow) label->enableShadow(kShadowColor, kShadowOffset, 0);
    return label;
}

void VELDO_LabelTTF::toUpper() {
    // Tests the language, not the label's font: an Arabic system-font label still passes through
    // recased, which changes only its ASCII letters.
    if (deviceIsOriental()) return;
    setString(recased(getString(), true));
}

void VELDO_LabelTTF::toLower() {
    if (deviceIsOriental()) return;
    setString(recased(getString(), false));
}
