// Picture decoding as pictures from outside are decoded: PNG or JPEG bytes, the header-only size
// first, the capped decode refusing a picture over the pixel cap before its pixels are allocated;
// a small decoded picture saved as PNG reads back with the same pixels.
#include "FuzzSupport.h"

#include "Image.h"

#include <cstring>

namespace {

// The build's default cap of downloaded pictures: 4096 x 4096.
constexpr std::size_t kMaxPixels = 4096u * 4096u;
constexpr std::size_t kMostPixelsSavedBack = 256u * 256u;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int width = 0;
    int height = 0;
    const bool sized = engine::Image::readSize(data, size, width, height);
    fuzz::check(!sized || (width > 0 && height > 0), "a header read as a picture of no size");

    engine::Image image;
    const bool decoded = image.initWithImageData(data, size, kMaxPixels);
    fuzz::check(decoded == image.isValid(), "the decode's result disagrees with the image");
    if (!decoded) {
        fuzz::check(image.getDataLen() == 0, "a refused picture kept pixels");
        return 0;
    }
    fuzz::check(sized && image.getWidth() == width && image.getHeight() == height,
                "the decoded size is not the header's");
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    fuzz::check(pixels <= kMaxPixels, "a picture over the cap was decoded");
    fuzz::check(image.getDataLen() == pixels * 4, "the pixels are not RGBA8 of the picture's size");
    (void)image.getPixel(width - 1, height - 1);

    if (pixels <= kMostPixelsSavedBack) {
        const std::string path = fuzz::writableDirectory() + "fuzz.png";
        fuzz::check(image.saveToFile(path), "a decoded picture could not be saved");
        engine::Image again;
        fuzz::check(again.initWithImageFile(path, kMaxPixels), "a saved picture does not read back");
        fuzz::check(again.getWidth() == width && again.getHeight() == height &&
                        std::memcmp(again.getData(), image.getData(), image.getDataLen()) == 0,
                    "a saved picture reads back with other pixels");
    }
    return 0;
}
