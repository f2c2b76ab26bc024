/*
 * Opens a font from memory with FreeType at one size and loads its glyphs on demand into a map
 * kept by the face. load returns a face only after the library, the handle and the size have all
 * succeeded. advance and glyph then both go through entry, which can fill a glyph in two stages,
 * advance first and bitmap later. Each face shares ownership of the library and the font bytes,
 * because FreeType needs both until the face is closed.
 */
#include "FontFace.h"

#include "Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <mutex>

namespace engine {

struct FontFace::Library {
    FT_Library handle = nullptr;
    Library() {
        if (FT_Init_FreeType(&handle) != 0) {
            handle = nullptr;
            logError("FONT: FreeType did not start");
        }
    }
    ~Library() {
        if (handle) FT_Done_FreeType(handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The weak pointer lets the library close with its last face and start again on the next load.
    // The lock keeps two simultaneous first calls from starting two.
    static std::shared_ptr<Library> shared() {
        static std::weak_ptr<Library> current;
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        std::shared_ptr<Library> library = current.lock();
        if (!library) {
            library = std::make_shared<Library>();
            current = library;
        }
        return library;
    }
};

std::shared_ptr<FontFace> FontFace::load(std::shared_ptr<const std::vector<uint8_t>> bytes, float pixelSize,
                                         const std::string& name) {
    if (!bytes || bytes->empty()) {
        logWarning("FONT: " + name + " is empty or unreadable");
        return nullptr;
    }
    std::shared_ptr<FontFace> face(new FontFace());
    face->m_library = Library::shared();
    if (!face->m_library->handle) return nullptr;
    face->m_bytes = std::move(bytes);
    FT_Face handle = nullptr;
    if (FT_New_Memory_Face(face->m_library->handle, face->m_bytes->data(),
                           static_cast<FT_Long>(face->m_bytes->size()), 0, &handle) != 0) {
        logWarning("FONT: " + name + " is not a font FreeType can read");
        return nullptr;
    }
    // Stored before the size is set, so that the early return below still closes the handle
    // through the destructor.
    face->m_face = handle;
    // 26.6 points at 72 dpi: one point is one pixel, and fractional sizes keep their fraction.
    const auto size26 = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.f));
    if (FT_Set_Char_Size(handle, 0, size26, 72, 72) != 0) {
        logWarning("FONT: " + name + " has no size " + std::to_string(pixelSize));
        return nullptr;
    }
    face->m_pixelSize = pixelSize;
    face->m_ascender = static_cast<float>(handle->size->metrics.ascender) / 64.f;
    face->m_lineHeight = static_cast<float>(handle->size->metrics.height) / 64.f;
    return face;
}

// The destructor body runs before the members are released, so the face is closed while its
// library and bytes still exist.
FontFace::~FontFace() {
    if (m_face) FT_Done_Face(m_face);
}

FontFace::Glyph& FontFace::entry(char32_t codepoint, bool render) {
    // References into an unordered_map survive later insertions, so a returned glyph stays valid
    // as long as the face.
    Glyph& glyph = m_glyphs[codepoint];
    // A rendered glyph serves both kinds of request; a merely measured one is loaded again when
    // its bitmap is wanted.
    if (glyph.rendered || (!render && glyph.measured)) return glyph;
    const FT_UInt index = FT_Get_Char_Index(m_face, codepoint);
    const FT_Int32 flags = render ? FT_LOAD_RENDER : FT_LOAD_DEFAULT;
    if (FT_Load_Glyph(m_face, index, flags) != 0) {
        glyph.measured = glyph.rendered = true;   // nothing to draw, and no reason to ask again
        return glyph;
    }
    const FT_GlyphSlot slot = m_face->glyph;
    glyph.advance = static_cast<int32_t>(slot->advance.x);
    glyph.measured = true;
    if (!render) return glyph;
    glyph.rendered = true;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Blanks such as a space end here with their advance set and no coverage.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
    // The pitch may be padded, or negative when the rows are stored bottom-up: copy row by row from the top.
    const std::ptrdiff_t pitch = bitmap.pitch;
    // With 10 rows and a pitch of -16 the top row starts at buffer + 144, and each step of y moves
    // 16 bytes back, ending at buffer.
    const unsigned char* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer + (glyph.rows - 1) * -pitch;
    for (int y = 0; y < glyph.rows; ++y) {
        const unsigned char* row = top + static_cast<std::ptrdiff_t>(y) * pitch;
        std::memcpy(glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width, row, glyph.width);
    }
    return glyph;
}

int32_t FontFace::advance(char32_t codepoint) {
    return entry(codepoint, false).advance;
}

const FontFace::Glyph& FontFace::glyph(char32_t codepoint) {
    return entry(codepoint, true);
}

} // namespace engine
