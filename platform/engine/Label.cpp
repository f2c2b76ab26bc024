/*
 * Turns UTF-8 text into laid-out lines at once, and into textures only when it is drawn.
 * Initialisers and setters that affect line breaks or sizes call updateLayout, which decodes the
 * text, wraps each paragraph and sets the content size. Setters that only move pixels mark the
 * textures dirty instead. The next draw then rasterises the stored lines into one alpha plane,
 * blurs a padded copy if a blur radius is set, and issues one quad for the shadow and one for the
 * text. Line widths and pen positions are in 64ths of a pixel; sizes, line heights and spacing are
 * in whole-pixel units held as floats.
 */
#include "Label.h"

#include "EngineReset.h"
#include "FontCache.h"
#include "FontFace.h"
#include "Image.h"
#include "Log.h"
#include "Renderer.h"
#include "Texture2D.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr float kMinFontSize = 1.f;
constexpr float kMaxFontSize = 1024.f;

// UTF-8 to code points; a malformed sequence becomes one U+FFFD and decoding goes on after its first byte.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    // The byte count is an upper bound on the code points, since each pass consumes at least one
    // byte.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int length = 0;
        // Collects the payload bits, lead byte first. For C3 A9 the lead gives 0x03 and the next
        // byte shifts in 0x29, making 0xE9.
        char32_t cp = 0;
        if (c < 0x80) {
            length = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
        }
        // A stray continuation byte or an invalid lead leaves length at 0. The second test catches
        // a sequence cut off by the end of the text before any byte past it is read.
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are malformed too.
        static constexpr char32_t kMinOf[5] = {0, 0, 0x80, 0x800, 0x10000};
        // kMinOf is indexed by sequence length and holds the smallest value that needs that many
        // bytes. C0 80 decodes to 0, below the 0x80 for two bytes, so C0 is rejected; 80 is then
        // rejected on its own, giving two replacement characters.
        ok = ok && cp >= kMinOf[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

float clampSize(float size) {
    // Written as a negated range test so that NaN, which fails every comparison, also enters the
    // branch. It needs its own result there because std::clamp would hand NaN back.
    if (!(size >= kMinFontSize && size <= kMaxFontSize)) {
        logWarning("LABEL: font size " + std::to_string(size) + " out of range; clamped");
        return std::isnan(size) ? kMinFontSize : std::clamp(size, kMinFontSize, kMaxFontSize);
    }
    return size;
}

std::string& systemFontFile() {
    // Created on first use and never deleted, so the reset hook's pointer and the references
    // handed out stay valid until the process ends. The hook is registered once, along with the
    // string.
    static std::string* file = [] {
        auto* value = new std::string(Label::kDefaultSystemFontFile);
        addResetHook([value] { *value = Label::kDefaultSystemFontFile; });   // a fresh run has the default
        return value;
    }();
    return *file;
}

// Separable box blur of an alpha plane, in place; `radius` pixels each side.
void boxBlur(std::vector<uint8_t>& alpha, int width, int height, int radius) {
    std::vector<uint8_t> scratch(alpha.size());
    const int window = 2 * radius + 1;
    // Source and destination must differ, because the window later subtracts source values at
    // positions that have already been written.
    auto pass = [&](const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int count, int length, int strideAlong,
                    int strideAcross) {
        for (int line = 0; line < count; ++line) {
            const std::size_t base = static_cast<std::size_t>(line) * strideAcross;
            // Primes the window centred on the first pixel; each later step drops one pixel behind
            // and adds one ahead.
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                if (k >= 0 && k < length) sum += src[base + static_cast<std::size_t>(k) * strideAlong];
            }
            for (int i = 0; i < length; ++i) {
                dst[base + static_cast<std::size_t>(i) * strideAlong] = static_cast<uint8_t>(sum / window);
                const int out = i - radius;
                const int in = i + radius + 1;
                if (out >= 0) sum -= src[base + static_cast<std::size_t>(out) * strideAlong];
                if (in < length) sum += src[base + static_cast<std::size_t>(in) * strideAlong];
            }
        }
    };
    pass(alpha, scratch, height, width, 1, width);
    pass(scratch, alpha, width, height, width, 1);
}

// Puts the coverage in the alpha channel and leaves the colour white, so the colour passed to
// drawQuad alone tints the glyphs. The result is null when the image refuses the pixels, and draw
// then skips the label.
RefPtr<Texture2D> whiteTexture(const std::vector<uint8_t>& alpha, int width, int height) {
    std::vector<uint8_t> rgba(alpha.size() * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    Image image;
    if (!image.initWithRawData(rgba.data(), rgba.size(), width, height)) return {};
    return RefPtr<Texture2D>(Texture2D::createWithImage(&image));
}
} // namespace

Label::Label() = default;
Label::~Label() = default;

// The alignments go straight into the fields because no layout exists yet to invalidate. The
// initialiser's result goes to finishCreate, which settles what the caller receives.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label();
    label->m_hAlignment = hAlignment;
    label->m_vAlignment = vAlignment;
    return finishCreate(label, label->initWithTTF(text, fontFile, fontSize, dimensions));
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label();
    label->m_hAlignment = hAlignment;
    label->m_vAlignment = vAlignment;
    return finishCreate(label, label->initWithSystemFont(text, fontName, fontSize, dimensions));
}

void Label::setSystemFontFile(const std::string& path) {
    systemFontFile() = path.empty() ? std::string(kDefaultSystemFontFile) : path;
}

// Returns a reference to the live setting, so a later setSystemFontFile changes what the caller
// sees through it.
const std::string& Label::getSystemFontFile() {
    return systemFontFile();
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions) {
    // The qualified call runs this class's own init even when a subclass overrides it.
    if (!Label::init()) return false;
    m_fontSize = clampSize(fontSize);
    // The face depends on both file and size and is held by shared pointer. It must be in place
    // before updateLayout, which measures with it.
    m_face = FontCache::getInstance().face(fontFile, m_fontSize);
    if (!m_face) {
        logWarning("LABEL: cannot use the font " + (fontFile.empty() ? std::string("(empty name)") : fontFile));
        return false;
    }
    m_systemFont = false;
    m_fontFile = fontFile;
    m_text = text;
    m_dimensions = dimensions;
    updateLayout();
    return true;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions) {
    if (!Label::init()) return false;
    m_fontSize = clampSize(fontSize);
    m_systemFont = true;
    // The requested name is only remembered for getSystemFontName; the configured file decides the
    // face.
    m_systemFontName = fontName;
    m_fontFile = systemFontFile();
    m_face = FontCache::getInstance().face(m_fontFile, m_fontSize);
    // Retries only if the configured file was not already the default. From here m_fontFile names
    // the default, even if that fails to load too.
    if (!m_face && m_fontFile != kDefaultSystemFontFile) {
        logWarning("LABEL: the system font " + m_fontFile + " is unusable; using " + kDefaultSystemFontFile);
        m_fontFile = kDefaultSystemFontFile;
        m_face = FontCache::getInstance().face(m_fontFile, m_fontSize);
    }
    if (!m_face) logError("LABEL: no system font; the label draws nothing");
    m_text = text;
    m_dimensions = dimensions;
    updateLayout();
    return true;
}

// ---- properties ----

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    updateLayout();
}

void Label::setDimensions(float width, float height) {
    // Negative sides become 0, which means unbounded.
    const Size dimensions(std::max(width, 0.f), std::max(height, 0.f));
    if (dimensions == m_dimensions) return;
    m_dimensions = dimensions;
    updateLayout();
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    setHorizontalAlignment(hAlignment);
    setVerticalAlignment(vAlignment);
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == m_hAlignment) return;
    m_hAlignment = alignment;
    m_texturesDirty = true;   // the lines stay; only where they sit changes
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    if (alignment == m_vAlignment) return;
    m_vAlignment = alignment;
    m_texturesDirty = true;
}

void Label::setLineSpacing(float spacing) {
    // NaN never equals the stored value, so it needs its own test; let through, it would spread
    // into the text height and the content size.
    if (spacing == m_lineSpacing || std::isnan(spacing)) return;
    m_lineSpacing = spacing;
    updateLayout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    m_shadowEnabled = true;
    m_shadowColor = color;
    m_shadowOffset = offset;
    // The radius also pads the shadow texture on each side, so the cap of 64 bounds its extra size
    // to 128 pixels per axis. Colour and offset are applied at draw time, so only a changed radius
    // needs new textures.
    const int blur = std::clamp(blurRadius, 0, 64);
    if (blur != m_shadowBlur) m_texturesDirty = true;
    m_shadowBlur = blur;
}

void Label::disableShadow() {
    // The blurred texture is kept, so enabling the shadow again with the same radius costs no
    // rebuild.
    m_shadowEnabled = false;
}

std::vector<float> Label::getLineWidths() const {
    std::vector<float> widths;
    widths.reserve(m_lines.size());
    for (const Line& line : m_lines) widths.push_back(static_cast<float>(line.width) / 64.f);
    return widths;
}

// ---- layout ----

int64_t Label::measure(const std::u32string& text, std::size_t begin, std::size_t end) const {
    int64_t width = 0;
    for (std::size_t i = begin; i < end; ++i) width += m_face->advance(text[i]);
    return width;
}

// Greedy wrap: characters join the current line until one would pass the limit, and the line is
// then closed at its last space or, without one, right before that character. With advances of 640
// and a limit of 1600, "aa bb" reaches 1920 at the space; the first b overflows, "aa" is stored
// with width 1280, and "bb" follows. A limit of 0 never wraps. An empty paragraph still yields one
// empty line, which keeps blank lines in the text.
void Label::wrapParagraph(const std::u32string& paragraph, int64_t limit) {
    std::u32string line;
    int64_t width = 0;
    std::size_t lastSpace = std::u32string::npos;   // break opportunity in `line`
    bool wrapped = false;
    auto push = [&](std::u32string text) {
        // The flag stays set for the rest of the paragraph, so its last line is trimmed too. A
        // paragraph that never wraps keeps its trailing spaces, and they count in its width.
        if (wrapped) {   // a wrap point swallows the spaces at the end of the line it closes
            while (!text.empty() && text.back() == U' ') text.pop_back();
        }
        const int64_t w = measure(text, 0, text.size());
        m_lines.push_back({std::move(text), w});
    };
    for (const char32_t c : paragraph) {
        const int32_t advance = m_face->advance(c);
        if (c == U' ') {
            if (line.empty() && wrapped) continue;   // nor does a wrapped line start with spaces
            lastSpace = line.size();
            line.push_back(c);
            width += advance;
            continue;   // spaces may hang past the width; they vanish if a wrap follows
        }
        // A loop because the tail carried over after a space may itself be too wide with this
        // character; the second pass then breaks between characters. An empty line ends it, so a
        // character wider than the limit still gets placed.
        while (limit > 0 && width + advance > limit && !line.empty()) {
            wrapped = true;
            if (lastSpace != std::u32string::npos) {
                std::u32string tail = line.substr(lastSpace + 1);
                line.resize(lastSpace);
                push(std::move(line));
                line = std::move(tail);
                lastSpace = std::u32string::npos;
            } else {
                // The moved-from string has no guaranteed content, hence the explicit clear.
                push(std::move(line));
                line.clear();
            }
            // Measured afresh, since the closed part and the dropped space no longer count.
            width = measure(line, 0, line.size());
        }
        line.push_back(c);
        width += advance;
    }
    push(std::move(line));
}

void Label::updateLayout() {
    m_lines.clear();
    m_texturesDirty = true;
    if (m_face && !m_text.empty()) {
        const std::u32string text = decodeUtf8(m_text);
        // Converted to 64ths to match the advances and rounded down, so a line never exceeds the
        // requested width: 100.5 pixels gives 6432.
        const auto limit = static_cast<int64_t>(std::floor(m_dimensions.width * 64.f));
        std::size_t start = 0;
        // Runs once more after the last newline, so "a\n" gives two lines, the second empty. Empty
        // text skips the loop and has no lines.
        while (true) {
            const std::size_t newline = text.find(U'\n', start);
            const std::size_t end = newline == std::u32string::npos ? text.size() : newline;
            wrapParagraph(text.substr(start, end - start), limit);
            if (newline == std::u32string::npos) break;
            start = newline + 1;
        }
    }
    int64_t widest = 0;
    for (const Line& line : m_lines) widest = std::max(widest, line.width);
    const auto count = static_cast<float>(m_lines.size());
    // Spacing goes between lines only: three lines of height 20 with spacing 4 take 60 + 8 = 68.
    // Strongly negative spacing stops at 0.
    m_textHeight = m_lines.empty() || !m_face
                       ? 0.f
                       : std::max(0.f, count * m_face->getLineHeight() + (count - 1.f) * m_lineSpacing);
    const float textWidth = static_cast<float>(widest) / 64.f;
    setContentSize({m_dimensions.width > 0.f ? m_dimensions.width : textWidth,
                    m_dimensions.height > 0.f ? m_dimensions.height : m_textHeight});
}

// ---- drawing ----

void Label::rebuildTextures() {
    // Cleared before the early return below, so a label with nothing to draw is not rebuilt each
    // frame.
    m_texturesDirty = false;
    m_texture.reset();
    m_shadowTexture.reset();
    m_shadowPadding = 0;
    const Size& size = getContentSize();
    // Rounded up so a fractional last column still fits. The cap applies to the picture alone; the
    // content size keeps its full value.
    const int width = std::min(static_cast<int>(std::ceil(size.width)), kMaxTextureSide);
    const int height = std::min(static_cast<int>(std::ceil(size.height)), kMaxTextureSide);
    if (!m_face || m_lines.empty() || width <= 0 || height <= 0) return;

    std::vector<uint8_t> alpha(static_cast<std::size_t>(width) * height, 0);
    float top = 0.f;   // pixels from the top of the box to the first line's top
    // Uses the uncapped box. With a height of 100 and text of 68, centring starts at 16 and bottom
    // alignment at 32. Text taller than the box gives a negative start, and the rows above it are
    // clipped.
    if (m_vAlignment == TextVAlignment::CENTER) top = (size.height - m_textHeight) * 0.5f;
    if (m_vAlignment == TextVAlignment::BOTTOM) top = size.height - m_textHeight;
    const float step = m_face->getLineHeight() + m_lineSpacing;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        const float lineWidth = static_cast<float>(line.width) / 64.f;
        float x = 0.f;
        if (m_hAlignment == TextHAlignment::CENTER) x = (size.width - lineWidth) * 0.5f;
        if (m_hAlignment == TextHAlignment::RIGHT) x = size.width - lineWidth;
        // Rounds once per line, from the unrounded step, so fractions do not build up down the
        // text. Here y runs downwards.
        const int baseline = static_cast<int>(std::lround(top + static_cast<float>(i) * step + m_face->getAscender()));
        int64_t pen = static_cast<int64_t>(std::lround(x * 64.f));
        for (const char32_t c : line.text) {
            const FontFace::Glyph& glyph = m_face->glyph(c);
            // Adding 32 before the shift rounds the pen to the nearest pixel: 95 gives 1 and 96
            // gives 2. The pen itself stays unrounded, so errors do not add up along the line.
            const int gx = static_cast<int>((pen + 32) >> 6) + glyph.left;
            const int gy = baseline - glyph.top;
            for (int row = 0; row < glyph.rows; ++row) {
                const int y = gy + row;
                // Glyphs may reach outside the box through their bearings, alignment of oversized
                // text or the size cap, so rows here and columns below are clipped before writing.
                if (y < 0 || y >= height) continue;
                const uint8_t* src = glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width;
                uint8_t* dst = alpha.data() + static_cast<std::size_t>(y) * width;
                for (int col = 0; col < glyph.width; ++col) {
                    const int px = gx + col;
                    if (px >= 0 && px < width) dst[px] = std::max(dst[px], src[col]);   // overlaps keep the darker
                }
            }
            pen += glyph.advance;
        }
    }
    m_texture = whiteTexture(alpha, width, height);

    // Depends on the radius and not on whether the shadow is on, so enableShadow need not mark the
    // textures dirty for an unchanged radius.
    if (m_shadowBlur > 0) {
        const int pad = m_shadowBlur;
        // The blur spreads coverage by exactly its radius, so this margin holds all of it: a 100 ×
        // 20 picture with radius 4 becomes 108 × 28.
        const int w = width + 2 * pad;
        const int h = height + 2 * pad;
        std::vector<uint8_t> blurred(static_cast<std::size_t>(w) * h, 0);
        for (int y = 0; y < height; ++y) {
            std::copy_n(alpha.data() + static_cast<std::size_t>(y) * width, width,
                        blurred.data() + static_cast<std::size_t>(y + pad) * w + pad);
        }
        boxBlur(blurred, w, h, m_shadowBlur);
        m_shadowTexture = whiteTexture(blurred, w, h);
        m_shadowPadding = pad;
    }
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // Several changes between two draws cost a single rebuild.
    if (m_texturesDirty) rebuildTextures();
    if (!m_texture) return;
    const auto texW = static_cast<float>(m_texture->getPixelsWide());
    const auto texH = static_cast<float>(m_texture->getPixelsHigh());
    // The picture's top-left corner is the content box's; y runs up in node space.
    const float boxTop = getContentSize().height;
    const uint8_t opacity = getDisplayedOpacity();
    if (m_shadowEnabled) {
        // With radius 0 there is no blurred copy, and the sharp glyph texture doubles as the
        // shadow with zero padding.
        const Texture2D* shadow = m_shadowTexture ? m_shadowTexture.get() : m_texture.get();
        const auto pad = static_cast<float>(m_shadowPadding);
        const auto w = static_cast<float>(shadow->getPixelsWide());
        const auto h = static_cast<float>(shadow->getPixelsHigh());
        // Scales the shadow's alpha by the node's opacity, rounding to nearest: 200 at opacity 128
        // gives 25727 / 255, so 100. The products are computed as int and do not overflow a byte.
        const auto alpha = static_cast<uint8_t>((m_shadowColor.a * opacity + 127) / 255);
        // Drawn before the text so that it lies beneath. Subtracting the padding on the left and
        // at the bottom lines the enlarged picture up with the glyphs before the offset moves it.
        // Its colour is not tinted by the node's.
        renderer.drawQuad(shadow, Rect(0.f, 0.f, w, h),
                          Rect(m_shadowOffset.width - pad, boxTop - texH - pad + m_shadowOffset.height, w, h),
                          nodeToWorld, Color4B{m_shadowColor.r, m_shadowColor.g, m_shadowColor.b, alpha});
    }
    const Color3B& c = getDisplayedColor();
    // Hangs the picture from the top of the box, so rounding up spills over at the bottom: a
    // content height of 20.25 has a 21-pixel texture starting at -0.75.
    renderer.drawQuad(m_texture.get(), Rect(0.f, 0.f, texW, texH), Rect(0.f, boxTop - texH, texW, texH), nodeToWorld,
                      Color4B{c.r, c.g, c.b, opacity});
}
} // namespace engine
