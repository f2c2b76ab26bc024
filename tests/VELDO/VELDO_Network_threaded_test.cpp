/*
 * Downloads spreadsheets, pictures and raw bytes from local HTTP servers and checks both the
 * results and the ways a download can fail. Handlers run on the server's threads while the test
 * thread blocks in the download call, so data they share is guarded by a mutex. Settings belong to
 * the shared network instance and are changed only for a limited scope. A failed download gives an
 * empty optional, a reader without tables or an image of size zero, depending on the call.
 */
#include "VELDO_Network.h"

#include "FileUtils.h"

#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "TemporaryDirectory.h"
#include "OdsFixture.h"
#include "ZipFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kSheet = test::makeOdsContent({{"App Descriptions", {{"key", "en"}, {"app_one", "One"}}}});

// Network settings for one test, put back afterwards.
class ScopedSettings {
public:
    // The old settings are copied in the initializer, before the body replaces them.
    explicit ScopedSettings(const engine::HttpSettings& settings) : m_saved(VELDO_Network::sharedInstance()->getSettings()) {
        VELDO_Network::sharedInstance()->setSettings(settings);
    }
    // Runs on any exit from the scope, so a test that ends early does not leave its limits to the
    // next one.
    ~ScopedSettings() { VELDO_Network::sharedInstance()->setSettings(m_saved); }

private:
    engine::HttpSettings m_saved;
};

TEST(VELDO_Network, DownloadsTheSpreadsheetIntoAReader) {
    const auto zipped = test::makeZip({{"content.xml", kSheet}});
    std::mutex mutex;
    std::string userAgent;
    test::LoopbackHttpServer server;
    server.server().Get("/storevyra/AppDescriptionsTraduzioni.ods", [&](const httplib::Request& req, httplib::Response& res) {
        {
            // The handler writes this on a server thread and the test reads it later under the
            // same lock.
            std::lock_guard lock(mutex);
            userAgent = req.get_header_value("User-Agent");
        }
        res.set_content(std::string(zipped.begin(), zipped.end()), "application/vnd.oasis.opendocument.spreadsheet");
    });
    server.start();

    auto reader = VELDO_Network::sharedInstance()->loadFileODSFromURL(server.url("/storevyra/AppDescriptionsTraduzioni.ods").c_str());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetTablesList(), (std::vector<std::string>{"App Descriptions"}));
    // Rows and columns count from 1: row 1 holds "key" and "en", so cell (2, 2) is "One".
    EXPECT_EQ(reader->GetCellValue("App Descriptions", 2, 2), "One");
    EXPECT_EQ(reader->getContent(), kSheet);
    std::lock_guard lock(mutex);
    EXPECT_EQ(userAgent, "libcurl-agent/1.0");
}

TEST(VELDO_Network, DownloadsPicturesIntoImages) {
    test::TemporaryDirectory dir;
    engine::Image source;
    // Two rows of two RGBA pixels: red and half-transparent green, then blue and a fully
    // transparent one.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0};
    ASSERT_TRUE(source.initWithRawData(rgba.data(), rgba.size(), 2, 2));
    ASSERT_TRUE(source.saveToFile(dir.path() + "pic.png"));
    const auto png = engine::FileUtils::getInstance().getDataFromFile(dir.path() + "pic.png");
    test::LoopbackHttpServer server;
    server.server().Get("/pic.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server.server().Get("/not-a-picture.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>moved</html>", "text/html");
    });
    server.start();
    test::LogCapture log;

    const auto image = VELDO_Network::sharedInstance()->loadImageFromURL(server.url("/pic.png").c_str());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getHeight(), 2);
    // PNG is lossless, so the second pixel of the first row must come back exactly, with its alpha
    // of 128.
    EXPECT_EQ(image->getPixel(1, 0), (engine::Color4B{0, 255, 0, 128}));
    EXPECT_EQ(image->getReferenceCount(), 1u) << "the caller holds the only reference";
    // An image comes back either way; it holds no picture.
    for (const char* path : {"/not-a-picture.png", "/missing.png"}) {
        // The first path answers with text that is no picture, the second does not exist on the
        // server; callers have to check the size, since the pointer is set in both cases.
        const auto empty = VELDO_Network::sharedInstance()->loadImageFromURL(server.url(path).c_str());
        ASSERT_TRUE(empty) << path;
        EXPECT_EQ(empty->getWidth(), 0) << path;
        EXPECT_EQ(empty->getHeight(), 0) << path;
    }
}

TEST(VELDO_Network, FailedDownloadsGiveNothingAndEndNothing) {
    const auto tls = test::SelfSignedCertificate::make();
    test::LoopbackHttpServer plain;
    test::LoopbackHttpServer secure(tls);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    auto serveSheet = [](const httplib::Request&, httplib::Response& res) { res.set_content(kSheet, "text/xml"); };
    plain.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content(kSheet, "text/xml"); // an error page that would parse: it must not be used
    });
    plain.server().Get("/large", [](const httplib::Request&, httplib::Response& res) {
        // The single cell of 8192 characters alone exceeds the 4096-byte cap set below.
        res.set_content(test::makeOdsContent({{"App Descriptions", {{std::string(8192, 'x')}}}}), "text/xml");
    });
    // The body of unknown length grows past the cap piece by piece.
    plain.server().Get("/large-chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/xml", [](size_t, httplib::DataSink& sink) {
            const std::string piece(1024, 'y');
            // Sixteen pieces of 1024 bytes make 16384; the fifth takes the body over the cap. A
            // failed write means the client has gone, and the handler stops.
            for (int i = 0; i < 16; ++i) {
                if (!sink.write(piece.data(), piece.size())) return false;
            }
            sink.done();
            return true;
        });
    });
    // Holds its reply until the test lets it go, or 10 s at most, so the server always ends.
    plain.server().Get("/stall", [&](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex);
        released.wait_for(lock, 10s, [&] { return release; });
        serveSheet(req, res);
    });
    // The body is a good sheet, so only the self-signed certificate can make this download fail.
    secure.server().Get("/sheet", serveSheet);
    plain.start();
    secure.start();

    engine::HttpSettings settings;
    // Both timeouts are long, so the first group fails by status, size or certificate and not by
    // time.
    settings.connectTimeoutMs = 5'000;
    settings.transferTimeoutMs = 10'000;
    settings.maxBodyBytes = 4096;
    const std::vector<std::string> urls = {plain.url("/missing"), plain.url("/large"), plain.url("/large-chunked"),
                                           secure.url("/sheet")};
    {
        ScopedSettings scoped(settings);
        for (const auto& url : urls) {
            EXPECT_FALSE(VELDO_Network::sharedInstance()->downloadToMemory(url.c_str())) << url;
            // The same failure through the reader: no tables.
            EXPECT_TRUE(VELDO_Network::sharedInstance()->loadFileODSFromURL(url.c_str())->getTables().empty()) << url;
        }
    }
    // Now time is the limit: 300 ms runs out long before the stalled handler gives up at 10 s.
    settings.transferTimeoutMs = 300;
    {
        ScopedSettings scoped(settings);
        EXPECT_TRUE(VELDO_Network::sharedInstance()->loadFileODSFromURL(plain.url("/stall").c_str())->getTables().empty());
    }
    {
        std::lock_guard lock(mutex);
        // Set under the lock that the waiting handler uses for its check, so the wake-up cannot be
        // missed between check and wait.
        release = true;
    }
    released.notify_all();
}

} // namespace
