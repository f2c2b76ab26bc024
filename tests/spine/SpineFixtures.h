#pragma once

#include "Atlas.h"
#include "SkeletonBinary.h"
#include "SkeletonJson.h"

#include <memory>
#include <string>

namespace test {

/// The sources of the placeholder skeletons, and the pack built from them.
inline std::string skeletonSource(const std::string& name) {
    return std::string(PIMBORA_SOURCE_DIR) + "/assets/skeletons/" + name + ".json";
}
inline std::string packFile(const std::string& name) { return std::string(PIMBORA_PACK_DIR) + "/" + name; }

inline std::shared_ptr<spine::SkeletonData> loadSource(const std::string& name,
                                                       std::shared_ptr<const spine::Atlas> atlas = nullptr) {
    spine::SkeletonJson json(std::move(atlas));
    return json.readSkeletonDataFile(skeletonSource(name));
}

} // namespace test
