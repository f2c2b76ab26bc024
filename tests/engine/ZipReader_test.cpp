/*
 * Checks the zip reader on archives built in memory: listing names, reading entries under a size
 * cap, and refusing bytes that are no complete archive. Failure is reported as an empty result,
 * both for opening and for reading.
 */
#include "ZipReader.h"

#include "ZipFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ZipReader, ListsAndReadsEntriesFromMemory) {
    const auto bytes = test::makeZip({{"mimetype", "application/x"}, {"content.xml", "<a>text</a>"}});
    auto zip = engine::ZipReader::openFromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->getEntryNames(), (std::vector<std::string>{"mimetype", "content.xml"}));
    EXPECT_TRUE(zip->hasEntry("content.xml"));
    // The size is that of the unpacked text: 3 + 4 + 4 = 11 bytes.
    EXPECT_EQ(zip->getEntrySize("content.xml"), 11u);
    const auto content = zip->readEntry("content.xml", 1024);
    ASSERT_TRUE(content);
    EXPECT_EQ(asText(*content), "<a>text</a>");
    EXPECT_FALSE(zip->readEntry("styles.xml", 1024));
    EXPECT_FALSE(zip->getEntrySize("styles.xml"));
}

TEST(ZipReader, RefusesBytesThatAreNotAnArchive) {
    const auto whole = test::makeZip({{"content.xml", std::string(2000, 'x')}});
    // A zip keeps its directory at the end, so the first half has entry data but no list of
    // entries.
    const std::vector<std::uint8_t> truncated(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    const std::string xml = "<?xml version=\"1.0\"?><office:document-content/>";
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Row> rows = {
        {"empty", {}},
        {"bare XML", {xml.begin(), xml.end()}},
        {"first half of an archive", truncated},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(engine::ZipReader::openFromMemory(row.bytes.data(), row.bytes.size())) << row.what;
    }
}

TEST(ZipReader, RefusesAnEntryThatInflatesPastTheCap) {
    // 4 MiB of zeros deflate to a few kilobytes: the shape of a zip bomb.
    const std::string big(4u * 1024u * 1024u, '\0');
    const auto bytes = test::makeZip({{"content.xml", big}});
    ASSERT_LT(bytes.size(), 64u * 1024u);
    auto zip = engine::ZipReader::openFromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(zip);
    // The cap is one byte below the 4194304 that the entry unpacks to. The read must fail as a
    // whole, not return a shortened entry; a cap equal to the size is still enough.
    EXPECT_FALSE(zip->readEntry("content.xml", big.size() - 1));
    const auto exact = zip->readEntry("content.xml", big.size());
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), big.size());
}

} // namespace
