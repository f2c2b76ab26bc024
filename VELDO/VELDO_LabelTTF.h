#pragma once

#include "Device.h"
#include "Label.h"

/// A font descriptor: the TrueType file used for most languages with its vertical-offset factor (times
/// the font size), and a second file and factor that `customFont`/`customVOffset` give for the four
/// languages whose scripts the first file may lack. Passed by value; the texts are static.
struct _csFont {
    const char* fontFile;
    float verticalOffset;
    const char* altFontFile;
    float altVerticalOffset;
};

// The presets the framework's texts use.
inline constexpr _csFont fontBold{"Trebuchet MS Bold.ttf", 0.05f, "Trebuchet MS Bold.ttf", 0.05f};
inline constexpr _csFont fontRegular{"Trebuchet MS.ttf", 0.05f, "Trebuchet MS.ttf", 0.05f};
inline constexpr _csFont fontHeading{"Nexa-Heavy.ttf", 0.05f, "Trebuchet MS Bold.ttf", 0.05f};
inline constexpr _csFont fontGate{"LuckiestGuy.ttf", -0.1f, "LuckiestGuy.ttf", -0.1f};
inline constexpr _csFont fontGateAlt{"LuckiestGuy.ttf", -0.1f, "Trebuchet MS Bold.ttf", 0.05f};

/// Chinese, Russian, Korean and Japanese: shown in the system font and never re-cased.
[[nodiscard]] bool isOriental(engine::LanguageType language);
[[nodiscard]] bool isArabic(engine::LanguageType language);
/// `altFontFile` in the four languages (device language), else `fontFile`.
[[nodiscard]] const char* customFont(const _csFont& font);
/// `altVerticalOffset` in the four languages (device language), else `verticalOffset`.
[[nodiscard]] float customVOffset(const _csFont& font);

/// Every text the framework shows: a label made from a font descriptor. In the four languages (and in
/// Arabic when asked) it is a system-font label; otherwise a TrueType label of the descriptor's file,
/// null when that file cannot be loaded. `getVerticalOffset` is what placers add to its y. Main thread.
/// Usage: `auto* l = VELDO_LabelTTF::create(text, fontBold, 40, true); if (l) panel->addChild(l);`
class VELDO_LabelTTF : public engine::Label {
public:
    /// Name of the system font asked for: it matches no font, so the configured default is used.
    static constexpr const char* kSystemFontName = "dummy";
    /// The one font whose lines are drawn closer: spacing = size × -0.3.
    static constexpr const char* kTightFontFile = "ChalkboardSE.ttf";

    /// Dimensions (0, 0), centred, top.
    static VELDO_LabelTTF* create(const std::string& text, const _csFont& font, float size, bool shadow);
    /// Top.
    static VELDO_LabelTTF* create(const std::string& text, const _csFont& font, float size, bool shadow,
                                  const engine::Size& dimensions, engine::TextHAlignment hAlignment);
    static VELDO_LabelTTF* create(const std::string& text, const _csFont& font, float size, bool shadow,
                                  const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                  engine::TextVAlignment vAlignment);
    /// Null when the descriptor's file cannot be loaded (never for a system-font label).
    static VELDO_LabelTTF* create(const std::string& text, const _csFont& font, float size, bool shadow,
                                  const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                  engine::TextVAlignment vAlignment, bool arabicSystemFont);

    /// ASCII letters re-cased byte by byte (accented letters keep their case); nothing in the four languages.
    void toUpper();
    void toLower();

    [[nodiscard]] float getVerticalOffset() const { return m_verticalOffset; }

protected:
    VELDO_LabelTTF() = default;

private:
    float m_verticalOffset = 0.f;   // descriptor factor × size for a TrueType label; 0 for the system font
};
