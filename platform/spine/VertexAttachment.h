#pragma once

#include "Attachment.h"

#include <cstddef>
#include <string>
#include <vector>

namespace spine {

class Slot;

/// An attachment made of vertices: unweighted ones are (x, y) pairs in the slot's bone space;
/// weighted ones give each vertex a list of (bone, x, y, weight) influences.
class VertexAttachment : public Attachment {
public:
    /// Unweighted: `vertices` holds x, y pairs and `bones` is empty.
    /// Weighted: `bones` holds, per vertex, a count n then n bone indices; `vertices` holds x, y, weight
    /// per influence, in the same order.
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;      ///< floats: two per vertex

    [[nodiscard]] bool isWeighted() const { return !bones.empty(); }
    [[nodiscard]] int getWorldVerticesLength() const { return worldVerticesLength; }
    /// Floats of a deform of this attachment: two per vertex, or two per influence when weighted.
    [[nodiscard]] std::size_t getDeformLength() const {
        return bones.empty() ? vertices.size() : vertices.size() / 3 * 2;
    }
    /// The attachment whose deform keys this one follows: itself, or a linked mesh's parent.
    [[nodiscard]] const VertexAttachment* getDeformAttachment() const { return m_deformAttachment; }
    void setDeformAttachment(const VertexAttachment* attachment) { m_deformAttachment = attachment ? attachment : this; }

    /// Writes `count` floats of world vertices (skeleton space) starting at float `start`, each
    /// vertex `stride` floats apart from `offset`. Unweighted vertices follow the slot's bone; weighted
    /// ones the skeleton's bones; the slot's deform, when it has one of the right length, replaces
    /// (unweighted) or offsets (weighted) the setup vertices. Out-of-range parts, and the odd float
    /// of an odd `count`, are not written.
    void computeWorldVertices(const Slot& slot, std::size_t start, std::size_t count, float* worldVertices,
                              std::size_t offset, std::size_t stride) const;

protected:
    VertexAttachment(std::string name, AttachmentType type);

private:
    const VertexAttachment* m_deformAttachment = this;
};

} // namespace spine
