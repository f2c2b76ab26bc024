#pragma once

// Art that lacks every name a toy looks for: the pack's "test_toy_bare" skeleton (one plain slot
// covering 1200 × 800 units around the origin, no animation, no event), copied into a test's own
// directory under a toy's file names, with that directory put first on the search path, so the
// toy's factory builds the toy on it.

#include "FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test {

inline void installBareToySkeleton(const std::string& directory, const std::string& toyName) {
    namespace fs = std::filesystem;
    const fs::path pack = PIMBORA_PACK_DIR;
    std::error_code error;
    fs::create_directories(directory, error);
    for (const char* extension : {".skel", ".atlas"}) {
        fs::copy_file(pack / (std::string("test_toy_bare") + extension), fs::path(directory) / (toyName + extension),
                      fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << error.message();
    }
    // The atlas names its page, which it looks for beside itself.
    fs::copy_file(pack / "test_toy_bare_atlas.png", fs::path(directory) / "test_toy_bare_atlas.png",
                  fs::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error) << error.message();
    engine::FileUtils::getInstance().addSearchPath(directory + "/", true);
}

} // namespace test
