#pragma once

#include "SkeletonData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace spine {

class Atlas;

/// Reads skeleton data from Spine's binary export format, version 3.8 (the version string in the
/// file must start with "3.8"; others are refused): everything the JSON reader reads, to the same data.
/// Usage: `SkeletonBinary binary(atlas); auto data = binary.readSkeletonDataFile("a.skel");`
class SkeletonBinary {
public:
    explicit SkeletonBinary(std::shared_ptr<const Atlas> atlas);

    void setScale(float scale) { m_scale = scale; }
    /// Null, with the reason logged and kept in getError(), when the file is missing or malformed.
    [[nodiscard]] std::shared_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    [[nodiscard]] std::shared_ptr<SkeletonData> readSkeletonData(const uint8_t* bytes, std::size_t size,
                                                                 const std::string& nameForLog);
    [[nodiscard]] const std::string& getError() const { return m_error; }

private:
    std::shared_ptr<const Atlas> m_atlas;
    float m_scale = 1.f;
    std::string m_error;
};

} // namespace spine
