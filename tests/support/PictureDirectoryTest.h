#pragma once

#include "EngineReset.h"
#include "FileUtils.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

/// A fresh engine whose only search path is a temporary directory the test fills with pictures;
/// the engine is reset and the search paths restored afterwards.
class PictureDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::resetEngineState();
        ASSERT_FALSE(m_dir.path().empty());
        engine::FileUtils::getInstance().setSearchPaths({m_dir.path()});
    }
    void TearDown() override {
        engine::resetEngineState();
        engine::FileUtils::getInstance().setSearchPaths(m_savedSearchPaths);
    }
    [[nodiscard]] const std::string& dir() const { return m_dir.path(); }

private:
    TemporaryDirectory m_dir;
    std::vector<std::string> m_savedSearchPaths = engine::FileUtils::getInstance().getSearchPaths();
};

} // namespace test
