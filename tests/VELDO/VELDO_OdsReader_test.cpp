/*
 * Feeds spreadsheet documents built in memory to the reader and checks the tables, cells and raw
 * content it reports. Most tests share one sheet, handed over zipped or as bare XML through the
 * two small overloads, and compare results after flattening the tables to names and tuples. The
 * size cap and the writable directory outlive a single reader, so the test that lowers the cap
 * puts it back, and a test that reads or saves by file name points the directory at a temporary
 * one first.
 */
#include "VELDO_OdsReader.h"

#include "FileUtils.h"

#include "LogCapture.h"
#include "OdsFixture.h"
#include "TemporaryDirectory.h"
#include "ZipFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using Cells = std::vector<std::tuple<int, int, std::string>>;

// Tuples compare by value, and the vector keeps the reader's order, so an equality check also
// catches cells listed in the wrong order.
Cells cellsOf(const OdsTable& table) {
    Cells cells;
    for (const auto& c : table.cells) cells.emplace_back(c.row, c.column, c.text);
    return cells;
}

// Everything a reader learned, for comparing two readers.
std::vector<std::pair<std::string, Cells>> tablesOf(const VELDO_OdsReader& reader) {
    std::vector<std::pair<std::string, Cells>> tables;
    for (const auto& t : reader.getTables()) tables.emplace_back(t.name, cellsOf(t));
    return tables;
}

// Takes XML text. The length travels beside the pointer, so reading does not depend on a
// terminating zero.
VELDO_OdsReader readerOver(const std::string& bytes) {
    return VELDO_OdsReader(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<long>(bytes.size()));
}

VELDO_OdsReader readerOver(const std::vector<std::uint8_t>& bytes) {
    return VELDO_OdsReader(bytes.data(), static_cast<long>(bytes.size()));
}

// The shared sheet packs in the awkward cases: two blanks before "Continua" put it in column 3,
// "One & only" needs escaping in XML, and two table names differ only in case. The second row of
// "Notes" is spelled out as whole cell elements because plain text could not carry a repeat count
// or two paragraphs.
const std::string kSheet = test::makeOdsContent({
    {"App Descriptions",
     {{"key", "en", "it"}, {"app_one", "One & only", "Uno"}, {"", "", "Continua"}}},
    {"Notes",
     {{"", "b", "", "d"},
      // Repeated three times, yet one column; then a cell with two paragraphs.
      {"<table:table-cell table:number-columns-repeated=\"3\"><text:p>r</text:p></table:table-cell>",
       "<table:table-cell><text:p>first</text:p><text:p>second</text:p></table:table-cell>"}}},
    {"notes", {{"other"}}},
});

TEST(VELDO_OdsReader, ZippedAndBareContentGiveTheSameTables) {
    const auto zipped = test::makeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                       {"content.xml", kSheet}});
    auto fromZip = readerOver(zipped);
    auto bare = readerOver(kSheet);

    EXPECT_EQ(fromZip.GetTablesList(), (std::vector<std::string>{"App Descriptions", "Notes", "notes"}));
    EXPECT_EQ(tablesOf(fromZip), tablesOf(bare));
    // For a zipped document the content is the XML entry itself, not the archive's bytes.
    EXPECT_EQ(fromZip.getContent(), kSheet);
    EXPECT_EQ(fromZip.getContentSize(), static_cast<std::int64_t>(kSheet.size()));

    // Saved as bare XML, read back from the writable directory: the same tables again.
    test::TemporaryDirectory dir;
    engine::FileUtils::getInstance().setWritablePath(dir.path());
    ASSERT_TRUE(fromZip.saveOdsToFile("AppDescriptionsTraduzioni.ods"));
    VELDO_OdsReader reloaded("AppDescriptionsTraduzioni.ods");
    EXPECT_EQ(tablesOf(reloaded), tablesOf(bare));
    EXPECT_EQ(reloaded.getContent(), kSheet);
}

TEST(VELDO_OdsReader, NumbersCellsAsTheDocumentListsThem) {
    auto reader = readerOver(kSheet);
    // The table count is asserted first because the next checks index into the list.
    ASSERT_EQ(reader.getTables().size(), 3u);
    // Rows and columns count from 1, and blanks are left out of the list: the third row yields
    // only its cell at column 3.
    EXPECT_EQ(cellsOf(reader.getTables()[0]),
              (Cells{{1, 1, "key"}, {1, 2, "en"}, {1, 3, "it"}, {2, 1, "app_one"}, {2, 2, "One & only"}, {2, 3, "Uno"},
                     {3, 3, "Continua"}}));
    // Empty cells keep their column; a repeated cell counts once; only the first paragraph is read.
    EXPECT_EQ(cellsOf(reader.getTables()[1]), (Cells{{1, 2, "b"}, {1, 4, "d"}, {2, 1, "r"}, {2, 2, "first"}}));
}

TEST(VELDO_OdsReader, FindsTablesWithoutRegardToLetterCase) {
    auto reader = readerOver(kSheet);
    // A successful search also makes the table current, which the next lines rely on.
    EXPECT_TRUE(reader.ExistTable("app descriptions"));
    ASSERT_NE(reader.getCurrentTable(), nullptr);
    EXPECT_EQ(reader.getCurrentTable()->name, "App Descriptions");
    // "Notes" and "notes": the first in document order wins.
    reader.setCurrentTable("NOTES");
    ASSERT_NE(reader.getCurrentTable(), nullptr);
    EXPECT_EQ(reader.getCurrentTable()->name, "Notes");

    EXPECT_EQ(reader.GetCellValue("APP DESCRIPTIONS", 2, 3), "Uno");
    EXPECT_EQ(reader.GetCellValue("App Descriptions", 3, 2), "");  // empty cell
    EXPECT_EQ(reader.GetCellValue("Missing", 1, 1), "");
    // After the lookup in an unknown table no table is current, although one was selected earlier.
    EXPECT_EQ(reader.getCurrentTable(), nullptr);
    EXPECT_FALSE(reader.ExistTable("Missing"));
}

TEST(VELDO_OdsReader, BadContentGivesNoTables) {
    test::LogCapture log;
    // One cell of 65,536 letters is already twice the 32,768-byte cap set below, before any markup
    // is counted.
    const std::string big = test::makeOdsContent({{"Big", {{std::string(64 * 1024, 'x')}}}});
    // The cap is static and applies to later readers too, so the old value is kept for restoring.
    const std::size_t cap = VELDO_OdsReader::getMaxContentBytes();
    VELDO_OdsReader::setMaxContentBytes(32 * 1024);
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto bytesOf = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    const std::vector<Row> rows = {
        {"nothing", {}},
        {"malformed XML", bytesOf("<office:document-content><office:body>")},
        {"XML of another shape", bytesOf("<listAdvRoot><check>3</check></listAdvRoot>")},
        {"archive without content.xml", test::makeZip({{"styles.xml", kSheet}})},
        {"archive inflating past the cap", test::makeZip({{"content.xml", big}})},
        {"bare content over the cap", bytesOf(big)},
    };
    // The checks in this loop do not stop the test when they fail, so the cap is still restored
    // after a bad row.
    for (const auto& row : rows) {
        auto reader = readerOver(row.bytes);
        EXPECT_TRUE(reader.getTables().empty()) << row.what;
        EXPECT_TRUE(reader.GetTablesList().empty()) << row.what;
        EXPECT_EQ(reader.getCurrentTable(), nullptr) << row.what;
    }
    VELDO_OdsReader::setMaxContentBytes(cap);

    test::TemporaryDirectory dir;
    engine::FileUtils::getInstance().setWritablePath(dir.path());
    VELDO_OdsReader missing("AppDescriptionsTraduzioni.ods");
    EXPECT_TRUE(missing.getTables().empty());
}

TEST(VELDO_OdsReader, ReadingAgainReplacesEverything) {
    auto reader = readerOver(kSheet);
    // Selecting "Notes" first gives the second read a selection to drop; otherwise the null check
    // below would prove nothing.
    ASSERT_TRUE(reader.ExistTable("Notes"));
    const std::string other = test::makeOdsContent({{"Other", {{"x"}}}});
    reader.readOdsContent(reinterpret_cast<const unsigned char*>(other.data()), static_cast<long>(other.size()));
    EXPECT_EQ(reader.getCurrentTable(), nullptr);
    EXPECT_EQ(reader.GetTablesList(), (std::vector<std::string>{"Other"}));
    EXPECT_EQ(reader.getContent(), other);
}

} // namespace
