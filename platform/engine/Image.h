#pragma once

#include "Ref.h"
#include "Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Decoded picture: RGBA8, straight (not premultiplied) alpha, rows from the top. PNG and JPEG through
/// libpng and libjpeg. Bytes or files that do not decode leave a 0 × 0 image and a logged warning.
/// One image belongs to one thread at a time; decoding and saving are safe on worker threads.
/// Usage: `Image img; if (img.initWithImageFile("a.png")) (void)img.saveToFile(path);`
class Image : public Ref {
public:
    Image() = default;

    /// A packaged name (through the search paths) or an absolute path; false when missing or not decodable.
    [[nodiscard]] bool initWithImageFile(const std::string& path);
    /// Encoded PNG or JPEG bytes; false (and 0 × 0) when they do not decode.
    [[nodiscard]] bool initWithImageData(const uint8_t* data, std::size_t length);
    /// The same, refusing (logged, 0 × 0) a picture whose header gives more than `maxPixels` pixels
    /// before anything is allocated for its pixels: for pictures from outside (downloaded or cached).
    [[nodiscard]] bool initWithImageFile(const std::string& path, std::size_t maxPixels);
    [[nodiscard]] bool initWithImageData(const uint8_t* data, std::size_t length, std::size_t maxPixels);
    /// Reads only the header of encoded PNG or JPEG bytes: their width and height, false when the
    /// bytes are neither or the header does not read.
    [[nodiscard]] static bool readSize(const uint8_t* data, std::size_t length, int& width, int& height);
    /// Raw RGBA8 pixels, rows from the top; false when the length does not match.
    [[nodiscard]] bool initWithRawData(const uint8_t* rgba, std::size_t length, int width, int height);

    /// Writes PNG (alpha kept) or JPEG (alpha dropped: the format has none), chosen by the extension of
    /// `fullPath` (.png, .jpg, .jpeg, any case); an empty image or another extension fails. Atomic replace.
    [[nodiscard]] bool saveToFile(const std::string& fullPath) const;

    [[nodiscard]] int getWidth() const { return m_width; }
    [[nodiscard]] int getHeight() const { return m_height; }
    [[nodiscard]] const uint8_t* getData() const { return m_pixels.data(); }   ///< RGBA8; null when empty
    [[nodiscard]] std::size_t getDataLen() const { return m_pixels.size(); }
    [[nodiscard]] bool isValid() const { return m_width > 0 && m_height > 0; }
    /// The pixel at (x, y), y counted from the top; transparent black outside.
    [[nodiscard]] Color4B getPixel(int x, int y) const;

private:
    void clear();
    // With `headerOnly`, only the size is read (into the width and height) and no pixel is decoded.
    [[nodiscard]] bool decodePng(const uint8_t* data, std::size_t length, bool headerOnly);
    [[nodiscard]] bool decodeJpeg(const uint8_t* data, std::size_t length, bool headerOnly);
    [[nodiscard]] bool encodePng(std::vector<uint8_t>& out) const;
    [[nodiscard]] bool encodeJpeg(std::vector<uint8_t>& out) const;

    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};

} // namespace engine
