#pragma once

#include "Node.h"
#include "Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class FontFace;
class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

/// A text label drawn from a TrueType font with FreeType: a font file at a size (in pixels), or the
/// system font, which is one configured TTF file whatever name is asked for. Text is UTF-8; "\n" breaks
/// lines; with a width the text wraps at spaces (a word wider than the width breaks between
/// characters). Each side of the dimensions that is 0 is unbounded and takes the text's extent; the
/// content size is the result. Lines are aligned within the content box (left by default, top by
/// default); line height and advances are the font's hinted metrics, without kerning. Glyphs are white
/// and tinted by the node's colour; an optional shadow is drawn under them. Anchor (0.5, 0.5).
/// Main thread only.
/// Usage: `auto* l = Label::createWithTTF("Hello", "Trebuchet MS.ttf", 36, {400, 0}); if (l) parent->addChild(l);`
class Label : public Node {
public:
    /// What the system font is until `setSystemFontFile` says otherwise (fonts-dejavu-core).
    static constexpr const char* kDefaultSystemFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// Bigger pictures are cut to this many pixels a side, so a huge size cannot exhaust memory.
    static constexpr int kMaxTextureSide = 4096;

    /// Null (logged) when the font file is missing or not a font.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    /// Never null.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    /// The TTF file every system-font label uses from now on (a packaged name or an absolute path); an
    /// empty path restores the default. Labels made earlier keep their font.
    static void setSystemFontFile(const std::string& path);
    [[nodiscard]] static const std::string& getSystemFontFile();
    ~Label() override;

    bool init() override;
    /// False (logged) when the font file is missing or unreadable; the label is then unusable.
    [[nodiscard]] virtual bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                           const Size& dimensions = Size::ZERO);
    /// Always true: a configured file that fails gives way to the default one, and with no usable font
    /// at all the label keeps its layout sizes from the dimensions and draws nothing.
    virtual bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                    const Size& dimensions = Size::ZERO);

    virtual void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return m_text; }
    /// 0 leaves that side unbounded.
    void setDimensions(float width, float height);
    [[nodiscard]] const Size& getDimensions() const { return m_dimensions; }
    void setWidth(float width) { setDimensions(width, m_dimensions.height); }
    void setHeight(float height) { setDimensions(m_dimensions.width, height); }
    void setAlignment(TextHAlignment hAlignment) { setHorizontalAlignment(hAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment alignment);
    [[nodiscard]] TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    [[nodiscard]] TextVAlignment getVerticalAlignment() const { return m_vAlignment; }
    /// Pixels added between lines (negative draws them closer).
    void setLineSpacing(float spacing);
    [[nodiscard]] float getLineSpacing() const { return m_lineSpacing; }

    /// `color`'s alpha is the shadow's opacity; `offset` moves it (y up); `blurRadius` 0 gives a sharp copy.
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2.f, -2.f), int blurRadius = 0);
    void disableShadow();
    [[nodiscard]] bool isShadowEnabled() const { return m_shadowEnabled; }
    [[nodiscard]] const Color4B& getShadowColor() const { return m_shadowColor; }
    [[nodiscard]] const Size& getShadowOffset() const { return m_shadowOffset; }
    [[nodiscard]] int getShadowBlurRadius() const { return m_shadowBlur; }

    [[nodiscard]] int getStringNumLines() const { return static_cast<int>(m_lines.size()); }
    /// The width of each line in pixels after wrapping (for placement and tests).
    [[nodiscard]] std::vector<float> getLineWidths() const;
    [[nodiscard]] bool isSystemFont() const { return m_systemFont; }
    [[nodiscard]] const std::string& getFontFile() const { return m_fontFile; }   ///< the file actually used
    [[nodiscard]] const std::string& getSystemFontName() const { return m_systemFontName; }
    [[nodiscard]] float getFontSize() const { return m_fontSize; }
    [[nodiscard]] bool hasFont() const { return m_face != nullptr; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Label();

private:
    struct Line {
        std::u32string text;
        int64_t width = 0;   // 26.6 pixels
    };

    void updateLayout();
    void wrapParagraph(const std::u32string& paragraph, int64_t limit);
    void rebuildTextures();
    [[nodiscard]] int64_t measure(const std::u32string& text, std::size_t begin, std::size_t end) const;

    std::shared_ptr<FontFace> m_face;
    std::string m_text;
    std::string m_fontFile;
    std::string m_systemFontName;
    float m_fontSize = 0.f;
    bool m_systemFont = false;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::LEFT;
    TextVAlignment m_vAlignment = TextVAlignment::TOP;
    float m_lineSpacing = 0.f;

    bool m_shadowEnabled = false;
    Color4B m_shadowColor = Color4B::BLACK;
    Size m_shadowOffset;
    int m_shadowBlur = 0;

    // Layout follows every change at once (content size must be right when asked); the glyph pictures
    // are rebuilt lazily, at the next draw after a change.
    std::vector<Line> m_lines;
    float m_textHeight = 0.f;
    bool m_texturesDirty = true;
    RefPtr<Texture2D> m_texture;         // white glyphs, alpha = coverage; top-left at the content box's
    RefPtr<Texture2D> m_shadowTexture;   // blurred copy, m_shadowPadding pixels wider on each side
    int m_shadowPadding = 0;
};

} // namespace engine
