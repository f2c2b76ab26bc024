/*
 * Checks the engine's file helper against real files in a temporary directory. The helper is one
 * shared instance, so the fixture saves its search paths and writable path before each test and
 * puts them back afterwards. In between, each test starts from a small tree in which both.txt
 * exists under first/ and second/ with different text, while sub/only.txt exists under second/
 * alone. The tests look up names, write and replace files, clear out leftover temporaries, and
 * rename and remove what they made.
 */
#include "FileUtils.h"

#include "LogCapture.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using engine::FileUtils;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before anything is changed: the settings live in the shared instance and would
        // otherwise leak into later tests of the same process.
        m_savedSearchPaths = files().getSearchPaths();
        m_savedWritablePath = files().getWritablePath();
        std::filesystem::create_directories(m_dir.path() + "first");
        std::filesystem::create_directories(m_dir.path() + "second/sub");
        // Same name, different text: the content read back tells which search path won.
        put("first/both.txt", "from first");
        put("second/both.txt", "from second");
        put("second/sub/only.txt", "nested");
        files().setSearchPaths({m_dir.path() + "first", m_dir.path() + "second"});
    }
    void TearDown() override {
        files().setSearchPaths(m_savedSearchPaths);
        files().setWritablePath(m_savedWritablePath);
    }
    static FileUtils& files() { return FileUtils::getInstance(); }
    void put(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so the file is flushed and closed when this statement ends.
        // The parent directory must exist already, since an ofstream creates none.
        std::ofstream(m_dir.path() + name, std::ios::binary) << text;
    }

    // Names are appended to path() without a separator, so it has to end in a slash.
    test::TemporaryDirectory m_dir;
    std::vector<std::string> m_savedSearchPaths;
    std::string m_savedWritablePath;
};

TEST_F(FileUtilsTest, NamesResolveThroughSearchPathsInOrder) {
    const std::string root = m_dir.path();
    const struct {
        std::string name;
        std::string fullPath;
    } cases[] = {
        {"both.txt", root + "first/both.txt"},
        {"sub/only.txt", root + "second/sub/only.txt"},
        {"missing.txt", ""},
        {"", ""},
        {"/absolute/missing.png", "/absolute/missing.png"}, // an absolute path passes through unchanged
        {root + "second/both.txt", root + "second/both.txt"},
    };
    // A name found nowhere and the empty name both give an empty string, while an absolute name
    // comes back even though no such file exists.
    for (const auto& c : cases) EXPECT_EQ(files().fullPathForFilename(c.name), c.fullPath) << c.name;

    // With true the path goes to the front, although second is already in the list as its last
    // entry, so both.txt now reads from there.
    files().addSearchPath(root + "second", true);
    EXPECT_EQ(files().getStringFromFile("both.txt"), "from second");
    EXPECT_TRUE(files().isFileExist("sub/only.txt"));
    EXPECT_FALSE(files().isFileExist("sub"));
    EXPECT_TRUE(files().isDirectoryExist("sub"));
    // "nested" is six bytes. A missing file gives -1, which keeps it apart from an empty file's 0.
    EXPECT_EQ(files().getFileSize("sub/only.txt"), 6);
    EXPECT_EQ(files().getFileSize("missing.txt"), -1);
    EXPECT_TRUE(files().getDataFromFile("missing.txt").empty());
}

TEST_F(FileUtilsTest, WritablePathAlwaysEndsInASlash) {
    files().setWritablePath("/tmp/somewhere");
    EXPECT_EQ(files().getWritablePath(), "/tmp/somewhere/");
    files().setWritablePath("/tmp/elsewhere/");
    EXPECT_EQ(files().getWritablePath(), "/tmp/elsewhere/");
}

TEST_F(FileUtilsTest, WritesReplaceWholeFilesAndLeaveNoTemporaries) {
    const std::string target = m_dir.path() + "out.bin";
    // The zero bytes at both ends would cut the content short if it were handled as a C string.
    const std::vector<uint8_t> bytes{0, 1, 2, 255, 0};
    ASSERT_TRUE(files().writeDataToFile(bytes, target));
    EXPECT_EQ(files().getDataFromFile(target), bytes);
    ASSERT_TRUE(files().writeStringToFile("short", target));
    EXPECT_EQ(files().getStringFromFile(target), "short");
    // Both earlier contents are five bytes long, so this write is the one that would show old
    // bytes surviving: the file must stay, with size 0.
    ASSERT_TRUE(files().writeStringToFile("", target));
    EXPECT_TRUE(files().isFileExist(target));
    EXPECT_EQ(files().getFileSize(target), 0);

    // A missing parent directory is not created on the way; the write reports false.
    EXPECT_FALSE(files().writeStringToFile("x", m_dir.path() + "no/such/dir/out.bin"));
    EXPECT_FALSE(files().writeStringToFile("x", ""));
    // Counted after the failed writes as well, so a leftover in this directory from either kind
    // shows.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 3u); // first/, second/, out.bin
}

// What a write killed half-way leaves: removed when its writer is gone or it is over an hour old;
// everything else, a live writer's temporary among them, is kept.
TEST_F(FileUtilsTest, StaleTemporaryFilesOfOurNamingAreRemovedAndOthersKept) {
    const std::string self = std::to_string(::getpid());
    const std::string gone = "2147483646"; // above any process id the system hands out
    struct Row {
        std::string name;
        bool old;
        bool removed;
    };
    // Names that qualify read as name.tmp.pid.number.number. The last five rows each break that
    // form, and the old ones among them show that age alone removes nothing.
    const std::vector<Row> rows = {
        {"list_adv.xml.tmp." + gone + ".140213.0", false, true},
        {"UserDefault.store.tmp." + gone + ".1.17", false, true},
        {"com.maker.a.png.tmp." + self + ".140213.3", true, true}, // no write of ours lasts an hour
        {"com.maker.a.png.tmp." + self + ".140213.4", false, false}, // a write under way
        {"com.maker.a.png", false, false},
        {"list_adv.xml", true, false},
        {"photo.tmp.png", false, false},
        {"notes.tmp." + gone + ".x", false, false},
        {"notes.tmp." + gone + "..3", true, false},
        {".tmp." + gone + ".1.2", true, false},
        {"a.tmp.x.1.2", true, false},
    };
    for (const Row& row : rows) {
        put(row.name, "bytes");
        if (row.old) {
            // Back-dated after the write, which would set the time to now again.
            std::filesystem::last_write_time(m_dir.path() + row.name,
                                              std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
        }
    }
    std::filesystem::create_directories(m_dir.path() + "sub.tmp." + gone + ".1.2");  // not a file: kept
    put("second/below.png.tmp." + gone + ".1.2", "bytes");                          // not in the directory
    test::LogCapture log;
    // Three rows are marked removed; neither the directory nor the nested file adds to the count.
    EXPECT_EQ(files().removeStaleTemporaryFiles(m_dir.path()), 3);
    for (const Row& row : rows) EXPECT_EQ(std::filesystem::exists(m_dir.path() + row.name), !row.removed) << row.name;
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.path() + "sub.tmp." + gone + ".1.2"));
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() + "second/below.png.tmp." + gone + ".1.2"));
    EXPECT_EQ(files().removeStaleTemporaryFiles(m_dir.path() + "missing/"), 0);
}

TEST_F(FileUtilsTest, RemoveRenameAndDirectories) {
    const std::string dir = m_dir.path() + "a/b/c/";
    ASSERT_TRUE(files().createDirectory(dir));
    EXPECT_TRUE(files().createDirectory(dir)); // already there is fine
    ASSERT_TRUE(files().writeStringToFile("data", dir + "old.txt"));
    EXPECT_TRUE(files().renameFile(dir, "old.txt", "new.txt"));
    EXPECT_FALSE(files().isFileExist(dir + "old.txt"));
    EXPECT_EQ(files().getStringFromFile(dir + "new.txt"), "data");
    // The first rename took old.txt away, so the source is missing here.
    EXPECT_FALSE(files().renameFile(dir + "old.txt", dir + "other.txt"));
    EXPECT_TRUE(files().removeFile(dir + "new.txt"));
    EXPECT_TRUE(files().removeFile(dir + "new.txt")); // gone already counts as removed
    // The directory still holds b/c, so removal has to take the whole subtree.
    EXPECT_TRUE(files().removeDirectory(m_dir.path() + "a"));
    EXPECT_FALSE(files().isDirectoryExist(m_dir.path() + "a"));
}

} // namespace
