/*
 * Checks the settings store as a round trip: values set in memory, written by flush, then dropped
 * and read back by reload. The encode and decode functions are also driven directly on byte
 * strings, to show that damage is noticed. The store is one object for the whole process, so the
 * fixture gives it a fresh directory and resets it around a test. Bad, missing or unwritable files
 * must lead to defaults and warnings, with the store still usable afterwards.
 */
#include "UserDefault.h"

#include "FileUtils.h"
#include "LogCapture.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <map>
#include <string>

namespace {

using engine::FileUtils;
using engine::UserDefault;

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        FileUtils::getInstance().setWritablePath(m_dir.path());
        // Comes after the new path is set, so nothing read from an earlier directory stays in
        // memory. The file is looked for at the first read, not here: the missing file test opens
        // its log later and still sees the warning.
        store().reset();
    }
    void TearDown() override { store().reset(); }
    static UserDefault& store() { return UserDefault::getInstance(); }
    void writeFile(const std::string& bytes) const {
        std::ofstream(m_dir.path() + UserDefault::kFileName, std::ios::binary) << bytes;
    }

    test::TemporaryDirectory m_dir;
};

TEST_F(UserDefaultTest, FlushedValuesSurviveAFreshProcessExactly) {
    auto& ud = store();
    ud.setBoolForKey("ISVOTED", true);
    ud.setBoolForKey("UDEF_FIRSTRUN", false);
    ud.setIntegerForKey("ACTIONS_GAME_LEFT_TOTAL", INT_MIN);
    ud.setIntegerForKey("POS_NEXT_ADV", INT_MAX);
    // 0.1f has no exact decimal form, so the text written must carry enough digits to give the
    // same float back; the date below asks the same of a double.
    ud.setFloatForKey("VOLUME", 0.1f);
    ud.setDoubleForKey("INSTALL_DATE", 1715000000.123456789);
    // Keys are exact: a trailing blank makes another key; any byte may appear in keys and values.
    ud.setStringForKey("AUDIO_LANGUAGE ", "it");
    ud.setStringForKey("AUDIO_LANGUAGE", "de");
    // Holds the format's own separators, and the value ends in something like the file's closing
    // line. A reader that searched for "=" or line ends would split it wrongly; one that goes by
    // the stored lengths does not.
    ud.setStringForKey("odd=key:\n9:", "line one\nline two\r\n=3:end 0 00000000\n");
    ud.setStringForKey("EMPTY", "");
    ASSERT_TRUE(ud.flush());
    // Set after the flush, so it exists in memory alone and reload must lose it.
    ud.setStringForKey("NEVER_FLUSHED", "gone");

    test::LogCapture log;
    ud.reload();
    EXPECT_EQ(log.warnings(), 0);
    EXPECT_TRUE(ud.getBoolForKey("ISVOTED", false));
    EXPECT_FALSE(ud.getBoolForKey("UDEF_FIRSTRUN", true));
    EXPECT_EQ(ud.getIntegerForKey("ACTIONS_GAME_LEFT_TOTAL", 8), INT_MIN);
    EXPECT_EQ(ud.getIntegerForKey("POS_NEXT_ADV"), INT_MAX);
    EXPECT_EQ(ud.getFloatForKey("VOLUME"), 0.1f);
    EXPECT_EQ(ud.getDoubleForKey("INSTALL_DATE"), 1715000000.123456789);
    EXPECT_EQ(ud.getStringForKey("AUDIO_LANGUAGE "), "it");
    EXPECT_EQ(ud.getStringForKey("AUDIO_LANGUAGE"), "de");
    EXPECT_EQ(ud.getStringForKey("odd=key:\n9:"), "line one\nline two\r\n=3:end 0 00000000\n");
    EXPECT_EQ(ud.getStringForKey("EMPTY", "default"), "");
    EXPECT_EQ(ud.getStringForKey("NEVER_FLUSHED", "default"), "default");
    // One flush was made above, but reload starts the count again.
    EXPECT_EQ(ud.getFlushCount(), 0);
}

TEST_F(UserDefaultTest, MissingKeysAndValuesOfAnotherTypeGiveTheDefault) {
    auto& ud = store();
    ud.setStringForKey("TEXT", "abc");
    ud.setStringForKey("PARTLY_NUMBER", "12abc");
    ud.setIntegerForKey("NUMBER", 7);
    EXPECT_TRUE(ud.getBoolForKey("MISSING", true));
    EXPECT_EQ(ud.getIntegerForKey("MISSING", -1), -1);
    EXPECT_EQ(ud.getStringForKey("MISSING", "0.0"), "0.0");
    EXPECT_EQ(ud.getIntegerForKey("TEXT", 5), 5);
    // The whole text must be a number: the leading 12 is not taken on its own.
    EXPECT_EQ(ud.getIntegerForKey("PARTLY_NUMBER", 5), 5);
    EXPECT_TRUE(ud.getBoolForKey("TEXT", true));
    // A number can be read as a wider type or as text, so a stored 7 gives 7.0 and "7".
    EXPECT_EQ(ud.getDoubleForKey("NUMBER"), 7.0);
    EXPECT_EQ(ud.getStringForKey("NUMBER"), "7");
    EXPECT_EQ(ud.getIntegerForKey("number", 3), 3); // case matters
}

TEST_F(UserDefaultTest, EveryTruncationOrDamageOfTheFileIsDetected) {
    const std::string good = UserDefault::encode({{"AUDIO_LANGUAGE ", "pt"}, {"ISVOTED", "true"}, {"K", ""}});
    std::map<std::string, std::string> values;
    ASSERT_TRUE(UserDefault::decode(good, values));
    EXPECT_EQ(values.size(), 3u);
    // Runs from the empty string to the file without its last byte. The map still holds three
    // entries from the good decode at the first pass, so finding it empty shows that a failed
    // decode clears its output.
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(UserDefault::decode(good.substr(0, length), values)) << "prefix of " << length << " bytes";
        EXPECT_TRUE(values.empty());
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string damaged = good;
        // Flips one bit, so the byte always changes: "a" becomes "A" and a line end becomes "*".
        // Even a change of letter case must be refused.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x20);
        EXPECT_FALSE(UserDefault::decode(damaged, values)) << "byte " << i << " flipped";
    }
    EXPECT_FALSE(UserDefault::decode(good + "x", values));
}

TEST_F(UserDefaultTest, BadFileGivesDefaultsOneWarningAndTheNextFlushRepairsIt) {
    const std::string good = UserDefault::encode({{"MUSIC_DISABLED", "true"}, {"ID_NEXT_POPUP", "4"}});
    // The garbage row gives its length, 10, because it begins with a zero byte that would
    // otherwise end the string at once. The last row announces a key of 99999 bytes in a file of
    // 55, so a length must be checked against what remains before it is used.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"binary garbage", std::string("\x00\xff\x13pimbora", 10)},
        {"an old xml file", "<?xml version=\"1.0\"?><userDefaultRoot><ISVOTED>true</ISVOTED></userDefaultRoot>"},
        {"length past the end", "pimbora-settings 1\n99999:ISVOTED=4:true\nend 1 00000000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.bytes);
        test::LogCapture log;
        store().reload();
        EXPECT_FALSE(store().getBoolForKey("MUSIC_DISABLED", false));
        EXPECT_EQ(store().getIntegerForKey("ID_NEXT_POPUP", 0), 0);
        EXPECT_EQ(log.warnings(), 1); // once, not once per read

        store().setIntegerForKey("ID_NEXT_POPUP", 2);
        // The flush must replace the bad file completely, since the reload below has to come back
        // without a warning.
        ASSERT_TRUE(store().flush());
        log.clear();
        store().reload();
        EXPECT_EQ(store().getIntegerForKey("ID_NEXT_POPUP", 0), 2);
        EXPECT_EQ(log.warnings(), 0);
    }
}

TEST_F(UserDefaultTest, MissingFileGivesDefaultsWithOneWarningAndFlushCreatesIt) {
    test::LogCapture log;
    EXPECT_EQ(store().getStringForKey("LAST_VERSION_INSTALLED", "0.0"), "0.0");
    EXPECT_EQ(store().getBoolForKey("UDEF_FIRSTRUN", true), true);
    EXPECT_EQ(log.warnings(), 1);
    EXPECT_EQ(store().getFilePath(), m_dir.path() + UserDefault::kFileName);
    // Reading defaults must not create the file; the flush does that.
    EXPECT_FALSE(FileUtils::getInstance().isFileExist(store().getFilePath()));
    EXPECT_TRUE(store().flush());
    EXPECT_TRUE(store().flush());
    // Nothing changed between the two flushes, yet both are counted.
    EXPECT_EQ(store().getFlushCount(), 2);
    std::map<std::string, std::string> values;
    EXPECT_TRUE(UserDefault::decode(FileUtils::getInstance().getStringFromFile(store().getFilePath()), values));
}

TEST_F(UserDefaultTest, FailedFlushWarnsAndKeepsTheValues) {
    FileUtils::getInstance().setWritablePath(m_dir.path() + "no/such/directory/");
    // Drops the state tied to the good directory, so the flush below goes to the one that does not
    // exist.
    store().reset();
    store().setBoolForKey("ISVOTED", true);
    test::LogCapture log;
    EXPECT_FALSE(store().flush());
    EXPECT_GE(log.warnings(), 1);
    EXPECT_TRUE(store().getBoolForKey("ISVOTED", false));
}

} // namespace
