#pragma once

#include "Attachment.h"
#include "Types.h"

#include <array>
#include <cstddef>
#include <string>

namespace spine {

class Bone;
struct AtlasPage;
struct AtlasRegion;

/// A textured rectangle centred on (x, y) in its bone's space, turned by `rotation` and scaled.
/// Corners run bottom-left, top-left, top-right, bottom-right.
class RegionAttachment : public Attachment {
public:
    static constexpr int kCorners = 4;

    explicit RegionAttachment(std::string name);

    // Values as loaded (already multiplied by the load scale).
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f, width = 0.f, height = 0.f;
    std::string path;
    engine::Color4F color;

    /// Binds the atlas region (may be null: the rectangle then fills the whole size with full UVs)
    /// and computes the corner offsets. Call after the values above are set.
    void setRegion(const AtlasRegion* region, const AtlasPage* page);
    [[nodiscard]] const AtlasPage* getPage() const { return m_page; }
    [[nodiscard]] const AtlasRegion* getRegion() const { return m_region; }

    /// Writes the 4 corners (8 floats) in skeleton space, `stride` floats apart from `offset`.
    void computeWorldVertices(const Bone& bone, float* worldVertices, std::size_t offset, std::size_t stride) const;
    [[nodiscard]] const std::array<float, 8>& getOffsets() const { return m_offsets; } ///< corners in bone space
    [[nodiscard]] const std::array<float, 8>& getUVs() const { return m_uvs; }

private:
    void updateOffsets();

    const AtlasRegion* m_region = nullptr;
    const AtlasPage* m_page = nullptr;
    std::array<float, 8> m_offsets{};
    std::array<float, 8> m_uvs{};
};

} // namespace spine
