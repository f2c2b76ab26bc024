/*
 * Turns PNG and JPEG bytes into rows of 8-bit RGBA pixels held in memory, and encodes such pixels
 * back to a file. Loading a file ends in the in-memory loader, which picks the codec from the
 * leading bytes; saving picks it from the file extension instead. The load functions empty the
 * image first and leave it empty on failure, so the decoders may return false with half-filled
 * pixels and rely on their caller to clear them. The JPEG paths leave libjpeg on a fatal error
 * through a long jump, which dictates where their state lives and the order of their set-up.
 */
#include "Image.h"

#include "FileUtils.h"
#include "Log.h"

// PNG through libpng's simplified API, which reports errors by return value (no longjmp).
#include <png.h>
// JPEG through libjpeg; it reports errors through an error manager, which jumps back to us.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {
namespace {

// A picture larger than this is refused rather than allocated: a damaged or hostile header must not
// exhaust memory. The largest screens the game targets are far below it.
constexpr int kMaxSide = 16384;
// At 4 bytes per pixel this caps a picture at 256 MiB. 8192 x 8192 just fits, while 16384 x 16384
// passes the side limit but is refused here.
constexpr std::size_t kMaxPixels = std::size_t{64} * 1024 * 1024;

// The side tests come before the multiplication, so the product is at most 16384 * 16384 and
// cannot overflow.
bool sizeAcceptable(long width, long height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kMaxPixels;
}

bool isPng(const uint8_t* data, std::size_t length) {
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return length >= 8 && std::memcmp(data, signature, 8) == 0;
}

// Tests the start-of-image marker and the first byte of the marker after it; the length test comes
// first so that short input is not read past its end.
bool isJpeg(const uint8_t* data, std::size_t length) {
    return length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Returns the extension without its dot, lowering ASCII letters only: "a/B.JPG" gives "jpg". A dot
// before the last slash belongs to a directory, so "v1.2/cover" gives an empty string.
std::string lowerExtension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

// `manager` must stay the first member: libjpeg only keeps a pointer to it, and jpegErrorExit
// casts that pointer back to the whole struct to reach `jump`.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's standard handler ends the process, and a replacement must not return to the library.
// Jumping makes the setjmp in decodeJpeg or encodeJpeg return 1, which runs the clean-up there.
[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

// Warnings are dropped here, so damage that libjpeg merely warns about does not make a decode
// fail.
void jpegSilence(j_common_ptr, int) {}
void jpegSilenceOutput(j_common_ptr) {}

// jpeg_std_error fills in the whole manager, so the replacements have to be assigned after it.
void installJpegErrors(JpegError& error) {
    jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegSilence;
    error.manager.output_message = jpegSilenceOutput;
}

} // namespace

void Image::clear() {
    m_width = 0;
    m_height = 0;
    m_pixels.clear();
    // Clearing a vector keeps its capacity; this asks for the memory itself to be given back.
    m_pixels.shrink_to_fit();
}

bool Image::initWithImageFile(const std::string& path) { return initWithImageFile(path, 0); }

// A `maxPixels` of 0 sets no limit of the caller's own; the built-in size limits still apply.
bool Image::initWithImageFile(const std::string& path, std::size_t maxPixels) {
    clear();
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    if (full.empty()) {
        logWarning("IMAGE: file not found: " + path);
        return false;
    }
    std::vector<uint8_t> bytes = FileUtils::getInstance().getDataFromFile(full);
    if (bytes.empty()) {
        logWarning("IMAGE: file empty or unreadable: " + path);
        return false;
    }
    if (!initWithImageData(bytes.data(), bytes.size(), maxPixels)) {
        logWarning("IMAGE: cannot decode " + path);
        return false;
    }
    return true;
}

bool Image::initWithImageData(const uint8_t* data, std::size_t length) { return initWithImageData(data, length, 0); }

bool Image::initWithImageData(const uint8_t* data, std::size_t length, std::size_t maxPixels) {
    clear();
    if (!data || length == 0) return false;
    // The caller's limit is checked on the header alone, before pixel memory is allocated. With a
    // limit of 1000000, a 1920 x 1080 picture (2073600 pixels) is refused and a 1000 x 1000 one
    // passes. An unreadable header falls through to the decoding below.
    if (maxPixels > 0) {
        int width = 0;
        int height = 0;
        if (readSize(data, length, width, height) &&
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > maxPixels) {
            logWarning("IMAGE: picture of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels is above the limit of " + std::to_string(maxPixels) + " pixels; refused");
            return false;
        }
    }
    bool ok = false;
    if (isPng(data, length)) {
        ok = decodePng(data, length, false);
    } else if (isJpeg(data, length)) {
        ok = decodeJpeg(data, length, false);
    }
    if (!ok) {
        clear();
        logWarning("IMAGE: bytes are not a decodable PNG or JPEG (" + std::to_string(length) + " bytes)");
    }
    return ok;
}

// Decodes just the header into a throwaway image, so no pixels are allocated. Both outputs are 0
// when it returns false.
bool Image::readSize(const uint8_t* data, std::size_t length, int& width, int& height) {
    Image probe;
    const bool read = data && ((isPng(data, length) && probe.decodePng(data, length, true)) ||
                               (isJpeg(data, length) && probe.decodeJpeg(data, length, true)));
    width = read ? probe.m_width : 0;
    height = read ? probe.m_height : 0;
    return read;
}

// The length must match exactly: 2 x 3 pixels need 24 bytes. `rgba` must not point into this
// image's own pixels, which are emptied before the copy.
bool Image::initWithRawData(const uint8_t* rgba, std::size_t length, int width, int height) {
    clear();
    if (!rgba || !sizeAcceptable(width, height) ||
        length != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        logWarning("IMAGE: raw data does not match its size");
        return false;
    }
    m_pixels.assign(rgba, rgba + length);
    m_width = width;
    m_height = height;
    return true;
}

bool Image::decodePng(const uint8_t* data, std::size_t length, bool headerOnly) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        png_image_free(&image);
        return false;
    }
    // png_image_free drops the decoder state but leaves the width and height fields readable, so
    // they can still be used after it.
    if (!sizeAcceptable(image.width, image.height) || headerOnly) {
        png_image_free(&image);
        m_width = headerOnly ? static_cast<int>(image.width) : 0;
        m_height = headerOnly ? static_cast<int>(image.height) : 0;
        return headerOnly && sizeAcceptable(image.width, image.height);
    }
    // The format must be set before the size is computed, because PNG_IMAGE_SIZE depends on it.
    // libpng converts other PNG layouts to it; 800 x 600 takes 1920000 bytes.
    image.format = PNG_FORMAT_RGBA;
    m_pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. On success libpng releases its own state.
    if (!png_image_finish_read(&image, nullptr, m_pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    m_width = static_cast<int>(image.width);
    m_height = static_cast<int>(image.height);
    return true;
}

bool Image::decodeJpeg(const uint8_t* data, std::size_t length, bool headerOnly) {
    // NOTE: nothing with a destructor lives between setjmp and the calls that may jump back; the
    // decoder state is on the heap, owned by a pointer that is set before setjmp and never changed.
    auto state = std::make_unique<std::pair<jpeg_decompress_struct, JpegError>>();
    jpeg_decompress_struct& info = state->first;
    JpegError& error = state->second;
    installJpegErrors(error);
    info.err = &error.manager;
    // Set before jpeg_create_decompress, since that call can already fail through the error
    // manager.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    // CMYK and YCCK pictures are refused because libjpeg does not convert them to RGB.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !sizeAcceptable(info.image_width, info.image_height) ||
        info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (headerOnly) {
        m_width = static_cast<int>(info.image_width);
        m_height = static_cast<int>(info.image_height);
        jpeg_destroy_decompress(&info);
        return true;
    }
    // libjpeg-turbo writes RGBA rows directly, grey and colour sources alike.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // The rows below are sized for 4 bytes per pixel, so any other count must stop here.
    if (info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    m_pixels.assign(stride * info.output_height, 0);
    // jpeg_read_scanlines advances output_scanline itself, which ends the loop. For a width of 100
    // the stride is 400, and row 3 starts at byte 1200.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = m_pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    m_width = static_cast<int>(info.output_width);
    m_height = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool Image::saveToFile(const std::string& fullPath) const {
    if (!isValid()) {
        logWarning("IMAGE: nothing to save to " + fullPath);
        return false;
    }
    // Encoding finishes in memory before the file is written, so a failed encode leaves an
    // existing file untouched.
    std::string ext = lowerExtension(fullPath);
    std::vector<uint8_t> encoded;
    bool ok = false;
    if (ext == "png") {
        ok = encodePng(encoded);
    } else if (ext == "jpg" || ext == "jpeg") {
        ok = encodeJpeg(encoded);
    } else {
        logWarning("IMAGE: unsupported format for " + fullPath);
        return false;
    }
    if (!ok) {
        logWarning("IMAGE: encoding failed for " + fullPath);
        return false;
    }
    if (!FileUtils::getInstance().writeDataToFile(encoded, fullPath)) {
        logWarning("IMAGE: cannot write " + fullPath);
        return false;
    }
    return true;
}

bool Image::encodePng(std::vector<uint8_t>& out) const {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = PNG_FORMAT_RGBA;
    // Screenshots and saved downloads favour a quick write over the last few percent of size.
    image.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = 0;
    // The first call encodes without storing, to learn the size; the second fills the buffer and
    // updates `size` to the bytes written, to which `out` is then trimmed.
    if (!png_image_write_get_memory_size(image, size, 0, m_pixels.data(), 0, nullptr)) return false;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, m_pixels.data(), 0, nullptr)) return false;
    out.resize(size);
    return true;
}

bool Image::encodeJpeg(std::vector<uint8_t>& out) const {
    auto state = std::make_unique<std::pair<jpeg_compress_struct, JpegError>>();
    jpeg_compress_struct& info = state->first;
    JpegError& error = state->second;
    // jpeg_mem_dest allocates with malloc and hands the buffer back through these two.
    auto buffer = std::make_unique<std::pair<unsigned char*, unsigned long>>(nullptr, 0);
    installJpegErrors(error);
    info.err = &error.manager;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer->first);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer->first, &buffer->second);
    info.image_width = static_cast<JDIMENSION>(m_width);
    info.image_height = static_cast<JDIMENSION>(m_height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA; // the alpha byte is skipped by the encoder
    // The defaults depend on in_color_space, so it is set before them; they also reset the
    // quality, so that is set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(m_width) * 4;
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const; it only reads the row.
        JSAMPROW row = const_cast<uint8_t*>(m_pixels.data()) + stride * info.next_scanline;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last bytes and stores the final address and length in `buffer`, so the
    // copy into `out` must come later.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.assign(buffer->first, buffer->first + buffer->second);
    std::free(buffer->first);
    return true;
}

// Outside the picture, and for an empty image, the result is transparent black. In an image 10
// wide, (3, 2) reads from byte (2 * 10 + 3) * 4 = 92.
Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    const uint8_t* p = m_pixels.data() + (static_cast<std::size_t>(y) * m_width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace engine
