#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// FreeType's handles, kept out of this header so that layers above need no FreeType headers.
struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace engine {

/// One TrueType face at one pixel size (FreeType, hinted): line metrics, glyph advances and glyph
/// coverage bitmaps, each glyph loaded once and kept. Sizes are pixels (72 dpi: 1 point = 1 pixel);
/// advances are 26.6 fixed point (64 units a pixel). Made by `FontCache`; shared by the labels that
/// use it. Main thread only.
class FontFace {
public:
    /// A rendered glyph: 8-bit coverage rows from the top, placed relative to the pen on the baseline.
    struct Glyph {
        int32_t advance = 0;          // 26.6 pixels
        int left = 0;                 // pixels right of the pen
        int top = 0;                  // pixels above the baseline
        int width = 0;
        int rows = 0;
        std::vector<uint8_t> coverage;
        bool measured = false;        // advance known
        bool rendered = false;        // bitmap made (empty for blanks and failures)
    };

    /// Opens `bytes` (a whole font file) at `pixelSize`; null, logged with `name`, when FreeType refuses.
    [[nodiscard]] static std::shared_ptr<FontFace> load(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                        float pixelSize, const std::string& name);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    [[nodiscard]] float getAscender() const { return m_ascender; }     ///< pixels above the baseline
    [[nodiscard]] float getLineHeight() const { return m_lineHeight; } ///< baseline to baseline
    [[nodiscard]] float getPixelSize() const { return m_pixelSize; }
    /// The pen advance of a code point (26.6); a character the font lacks advances as its missing glyph.
    [[nodiscard]] int32_t advance(char32_t codepoint);
    /// The glyph with its coverage bitmap, rendered on first use.
    [[nodiscard]] const Glyph& glyph(char32_t codepoint);

private:
    struct Library;   // the process's FreeType library, shared by every face
    FontFace() = default;
    Glyph& entry(char32_t codepoint, bool render);

    std::shared_ptr<Library> m_library;                   // outlives m_face
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;  // FreeType reads the file from here
    FT_FaceRec_* m_face = nullptr;
    float m_pixelSize = 0.f;
    float m_ascender = 0.f;
    float m_lineHeight = 0.f;
    std::unordered_map<char32_t, Glyph> m_glyphs;
};

} // namespace engine
