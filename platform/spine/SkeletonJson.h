#pragma once

#include "SkeletonData.h"

#include <memory>
#include <string>

namespace spine {

class Atlas;

/// Reads skeleton data from Spine's JSON export format (the 3.8 layout; skins given as an object
/// of the older exports are read too): bones, slots, skins, every attachment kind (linked meshes
/// resolved after every skin), IK, transform and path constraints, events and every timeline.
/// Usage: `SkeletonJson json(atlas); json.setScale(1.f); auto data = json.readSkeletonDataFile("a.json");`
class SkeletonJson {
public:
    explicit SkeletonJson(std::shared_ptr<const Atlas> atlas);

    void setScale(float scale) { m_scale = scale; }
    /// Null, with the reason logged and kept in getError(), when the file is missing or malformed.
    [[nodiscard]] std::shared_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    [[nodiscard]] std::shared_ptr<SkeletonData> readSkeletonData(const std::string& text, const std::string& nameForLog);
    [[nodiscard]] const std::string& getError() const { return m_error; }

private:
    std::shared_ptr<const Atlas> m_atlas;
    float m_scale = 1.f;
    std::string m_error;
};

} // namespace spine
