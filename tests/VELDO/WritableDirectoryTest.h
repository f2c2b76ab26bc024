#pragma once

#include "FileUtils.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace test {

/// A fixture whose writable directory is a fresh temporary one and whose only search path is the
/// built placeholder pack, both reset when the test ends.
class WritableDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_directory.path().empty());
        engine::FileUtils::getInstance().setWritablePath(m_directory.path());
        engine::FileUtils::getInstance().setSearchPaths({PIMBORA_PACK_DIR});
    }
    void TearDown() override { engine::FileUtils::getInstance().setSearchPaths({}); }

    /// Writes `text` as `name` in the writable directory and returns its full path.
    std::string writeWritable(const std::string& name, const std::string& text) {
        const std::string path = m_directory.path() + name;
        EXPECT_TRUE(engine::FileUtils::getInstance().writeStringToFile(text, path)) << path;
        return path;
    }

    [[nodiscard]] const std::string& writablePath() const { return m_directory.path(); }

private:
    TemporaryDirectory m_directory;
};

} // namespace test
