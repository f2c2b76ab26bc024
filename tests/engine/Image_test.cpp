/*
 * Checks that pictures survive saving and loading, that bad or oversized input leaves an image
 * empty, and that a save which cannot work reports failure. The tests start from one generated
 * picture, which is encoded through the class under test, so the good PNG and JPEG bytes come from
 * its own writer. Damaged inputs are cut or patched from those bytes or built by hand. The fixture
 * gives each test a directory of its own and puts back the search paths of the shared FileUtils
 * instance, because those outlive a test.
 */
#include "Image.h"

#include "FileUtils.h"
#include "LogCapture.h"
#include "TemporaryDirectory.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::Color4B;
using engine::FileUtils;
using engine::Image;

// Both sides are tied to the 2 × 2 table in samplePixels: with a side of 48, a coordinate of 32 or
// more divided by 16 gives 2, and the index can run past the four colours.
constexpr int kW = 32;
constexpr int kH = 32;

// 32 × 32 pixels: four flat colour quadrants (so JPEG's blocks keep them), and per pixel every alpha
// kind (opaque, half, nearly clear, clear) for PNG.
std::vector<uint8_t> samplePixels() {
    // A 16-pixel quadrant holds whole 8 × 8 JPEG blocks, and whole 16 × 16 units where chroma is
    // subsampled, so no block mixes two colours.
    const uint8_t colours[4][3] = {{250, 10, 10}, {10, 200, 30}, {20, 40, 230}, {240, 220, 60}};
    const uint8_t alphas[4] = {255, 128, 7, 0};
    std::vector<uint8_t> px;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Row of quadrants times two plus column: (20, 5) gives 0 * 2 + 1, the second colour,
            // and (5, 20) gives 1 * 2 + 0, the third.
            const uint8_t* c = colours[(y / 16) * 2 + x / 16];
            // Alpha runs along diagonals: (0, 0) is opaque, while (1, 2) has sum 3 and is fully
            // clear, yet still carries its quadrant's colour.
            px.insert(px.end(), {c[0], c[1], c[2], alphas[(x + y) % 4]});
        }
    }
    return px;
}

class ImageTest : public ::testing::Test {
protected:
    // File names are appended straight to path(), so it has to end in a separator for them to land
    // inside the directory. A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
    // Runs even when the body stopped at a failed assertion, so changed search paths do not leak
    // into the next test.
    void TearDown() override { FileUtils::getInstance().setSearchPaths(m_savedSearchPaths); }

    [[nodiscard]] std::vector<uint8_t> bytesOf(const std::string& path) const {
        return FileUtils::getInstance().getDataFromFile(path);
    }

    /// The sample pixels saved as "good.png" and "good.jpg" in the test's directory: their bytes.
    [[nodiscard]] std::pair<std::vector<uint8_t>, std::vector<uint8_t>> encodedSamples() const {
        const auto px = samplePixels();
        Image source;
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(source.initWithRawData(px.data(), px.size(), kW, kH));
        EXPECT_TRUE(source.saveToFile(m_dir.path() + "good.png"));
        EXPECT_TRUE(source.saveToFile(m_dir.path() + "good.jpg"));
        return {bytesOf(m_dir.path() + "good.png"), bytesOf(m_dir.path() + "good.jpg")};
    }

    test::TemporaryDirectory m_dir;
    // Read while the fixture is constructed, so before the body can change the paths; googletest
    // constructs a new fixture for each test.
    std::vector<std::string> m_savedSearchPaths = FileUtils::getInstance().getSearchPaths();
};

TEST_F(ImageTest, SavedFilesDecodeBackWithTheirAlpha) {
    struct Case {
        const char* name;
        bool keepsAlpha;
    };
    // The capital PNG shows that the extension is matched whatever its case, and both spellings of
    // the JPEG extension are covered.
    const Case cases[] = {{"a.png", true}, {"b.PNG", true}, {"c.jpg", false}, {"d.jpeg", false}};
    const auto px = samplePixels();
    Image source;
    ASSERT_TRUE(source.initWithRawData(px.data(), px.size(), kW, kH));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.path() + c.name;
        ASSERT_TRUE(source.saveToFile(path));
        // From the file by absolute path, and from its bytes: the same pixels.
        Image fromFile;
        ASSERT_TRUE(fromFile.initWithImageFile(path));
        const auto bytes = bytesOf(path);
        Image fromBytes;
        ASSERT_TRUE(fromBytes.initWithImageData(bytes.data(), bytes.size()));
        for (const Image* img : {&fromFile, &fromBytes}) {
            ASSERT_EQ(img->getWidth(), kW);
            ASSERT_EQ(img->getHeight(), kH);
            // Four bytes a pixel for JPEG too: 32 * 32 * 4 = 4096, although the file itself stores
            // no alpha.
            ASSERT_EQ(img->getDataLen(), std::size_t{kW} * kH * 4);
            if (c.keepsAlpha) {
                // Byte for byte, including the colour under clear pixels; premultiplying by alpha
                // anywhere on the way would turn that colour to zero.
                EXPECT_EQ(std::vector<uint8_t>(img->getData(), img->getData() + img->getDataLen()), px);
                continue;
            }
            // JPEG is lossy and has no alpha: quadrant centres keep their colour, opaque.
            for (int y : {8, 24}) {
                for (int x : {8, 24}) {
                    Color4B want = source.getPixel(x, y);
                    Color4B got = img->getPixel(x, y);
                    EXPECT_EQ(got.a, 255);
                    EXPECT_NEAR(got.r, want.r, 8) << x << "," << y;
                    EXPECT_NEAR(got.g, want.g, 8) << x << "," << y;
                    EXPECT_NEAR(got.b, want.b, 8) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(ImageTest, PackagedNamesResolveThroughTheSearchPaths) {
    const auto px = samplePixels();
    Image source;
    ASSERT_TRUE(source.initWithRawData(px.data(), px.size(), kW, kH));
    ASSERT_TRUE(source.saveToFile(m_dir.path() + "packaged.png"));
    // Replaces the whole list, so the bare name below is looked up in this directory; TearDown
    // undoes it.
    FileUtils::getInstance().setSearchPaths({m_dir.path()});
    Image img;
    ASSERT_TRUE(img.initWithImageFile("packaged.png"));
    EXPECT_EQ(img.getPixel(1, 2), source.getPixel(1, 2));
}

TEST_F(ImageTest, UndecodableInputGivesAnEmptyImageAndAWarning) {
    const auto samples = encodedSamples();
    const std::vector<uint8_t>& png = samples.first;
    const std::vector<uint8_t>& jpg = samples.second;
    std::vector<uint8_t> pngBadSize = png;
    // Offset 16 follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type.
    // The field is big-endian, so its top byte changes 32 into 0x7F000020, or 2130706464. The edit
    // is made on a copy because the cases below still cut pieces from the good bytes.
    pngBadSize[16] = 0x7F; // width field of the header chunk: 2 billion pixels, and a bad checksum

    // The 40 bytes of the cut PNG hold the signature and the complete 25-byte header chunk, 33 in
    // all, so the size is readable but the pixels are absent. In the junk cases resize fills only
    // the added bytes, which leaves the genuine start in place.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated png", {png.begin(), png.begin() + 40}},
        {"png signature then junk", [&] { auto v = std::vector<uint8_t>(png.begin(), png.begin() + 8); v.resize(200, 0xAB); return v; }()},
        {"damaged png header", pngBadSize},
        {"truncated jpeg", {jpg.begin(), jpg.begin() + 20}},
        {"jpeg start then junk", [] { std::vector<uint8_t> v = {0xFF, 0xD8, 0xFF}; v.resize(300, 0x17); return v; }()},
        {"one byte", {0x89}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // A new capture for each input, so that a warning from one cannot satisfy the check for
        // the next.
        test::LogCapture log;
        Image img;
        EXPECT_FALSE(img.initWithImageData(bytes.data(), bytes.size()));
        EXPECT_EQ(img.getWidth(), 0);
        EXPECT_EQ(img.getHeight(), 0);
        EXPECT_EQ(img.getDataLen(), 0u);
        EXPECT_GE(log.warnings(), 1);
    }
    // A loaded image that is re-initialised from junk is emptied, not left half-old.
    Image reused;
    ASSERT_TRUE(reused.initWithImageData(png.data(), png.size()));
    test::LogCapture log;
    // Null with length zero has to come back as a plain failure. The width is read after both
    // failed calls, so neither may bring the old picture back.
    EXPECT_FALSE(reused.initWithImageData(nullptr, 0));
    EXPECT_FALSE(reused.initWithImageFile(m_dir.path() + "missing.png"));
    EXPECT_EQ(reused.getWidth(), 0);
}

// Pictures from outside are measured from their header and refused above a pixel limit before any
// pixel is allocated or decoded.
TEST_F(ImageTest, CappedLoadsRefuseFromTheHeaderPicturesAboveTheLimit) {
    const auto samples = encodedSamples();
    const std::vector<uint8_t>& png = samples.first;
    const std::vector<uint8_t>& jpg = samples.second;
    // 16384 * 4096 is 67108864 pixels, four times the limit of 4096 * 4096 used for it below.
    const auto bomb = test::pngClaimingSize(png, 16384, 4096); // a few hundred bytes claiming 256 MB

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Counted in pixels, not bytes, and inclusive: 1024 admits the 32 × 32 samples, 1023
        // refuses them.
        std::size_t limit;
        bool loads;
    };
    const Case cases[] = {
        {"png at the limit", png, kW * kH, true},
        {"png above the limit", png, kW * kH - 1, false},
        {"jpeg at the limit", jpg, kW * kH, true},
        {"jpeg above the limit", jpg, kW * kH - 1, false},
        {"header claiming 16384 x 4096", bomb, std::size_t{4096} * 4096, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0;
        int height = 0;
        // Measuring takes no limit, so it succeeds even for the pictures that the load below turns
        // down.
        ASSERT_TRUE(Image::readSize(c.bytes.data(), c.bytes.size(), width, height));
        EXPECT_EQ(width, c.bytes == bomb ? 16384 : kW);
        EXPECT_EQ(height, c.bytes == bomb ? 4096 : kH);
        test::LogCapture log;
        Image img;
        EXPECT_EQ(img.initWithImageData(c.bytes.data(), c.bytes.size(), c.limit), c.loads);
        EXPECT_EQ(img.getWidth(), c.loads ? kW : 0);
        // A false result could also come from a failed decode; the message shows that the limit
        // was the reason, and that accepted pictures do not log it.
        EXPECT_EQ(log.contains("above the limit"), !c.loads);
    }
    // From a file too, and the header of junk does not read.
    std::ofstream(m_dir.path() + "bomb.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bomb.data()), static_cast<std::streamsize>(bomb.size()));
    test::LogCapture log;
    // The temporary stream above closed at the end of its statement, so the file is complete
    // before it is opened here.
    Image fromFile;
    EXPECT_FALSE(fromFile.initWithImageFile(m_dir.path() + "bomb.png", std::size_t{4096} * 4096));
    EXPECT_TRUE(log.contains("16384 x 4096"));
    // Starts at 1 so that the zero checked below proves that a failed read resets the value
    // instead of leaving it alone.
    int width = 1;
    int height = 1;
    const uint8_t junk[] = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(Image::readSize(junk, sizeof junk, width, height));
    EXPECT_EQ(width, 0);
}

TEST_F(ImageTest, SaveFailsForEmptyImagesUnknownFormatsAndUnwritablePlaces) {
    const auto px = samplePixels();
    Image source;
    ASSERT_TRUE(source.initWithRawData(px.data(), px.size(), kW, kH));
    // Opened after the valid set-up, so the four warnings expected below belong to the four
    // failing saves.
    test::LogCapture log;
    EXPECT_FALSE(Image().saveToFile(m_dir.path() + "empty.png"));
    EXPECT_FALSE(source.saveToFile(m_dir.path() + "picture.bmp"));
    EXPECT_FALSE(source.saveToFile(m_dir.path() + "no_extension"));
    EXPECT_FALSE(source.saveToFile(m_dir.path() + "no/such/dir/picture.png"));
    // A refused format must not leave an empty or partial file behind.
    EXPECT_FALSE(FileUtils::getInstance().isFileExist(m_dir.path() + "picture.bmp"));
    EXPECT_GE(log.warnings(), 4);
    // 4 × 3 pixels need 48 bytes and 4095 are offered: a buffer that is merely large enough is
    // refused as well.
    EXPECT_FALSE(source.initWithRawData(px.data(), px.size() - 1, 4, 3));
}

} // namespace
