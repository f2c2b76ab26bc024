#pragma once

#include "Curves.h"
#include "Timeline.h"

#include <cstddef>
#include <vector>

namespace spine {

class VertexAttachment;

/// Keys of the vertices of one attachment in one slot: whole vertex positions for an unweighted
/// attachment, offsets of each influence for a weighted one. A slot showing the attachment, or a
/// linked mesh that follows its deform, takes the keyed vertices as its deform.
class DeformTimeline : public Timeline {
public:
    DeformTimeline(int slotIndex, const VertexAttachment& attachment, std::size_t frameCount);

    /// `vertices` holds the attachment's deform length of floats (shorter ones are padded with the setup pose).
    void setFrame(std::size_t frame, float time, std::vector<float> vertices);
    [[nodiscard]] Curves& getCurves() { return m_curves; }
    [[nodiscard]] const Curves& getCurves() const { return m_curves; }
    [[nodiscard]] int getSlotIndex() const { return m_slotIndex; }
    [[nodiscard]] const VertexAttachment& getAttachment() const { return *m_attachment; }
    [[nodiscard]] const float* getVertices(std::size_t frame) const { return &m_vertices[frame * m_length]; }
    [[nodiscard]] std::size_t getVertexLength() const { return m_length; }

    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const override;
    [[nodiscard]] int getPropertyId(const PropertyLayout& layout) const override { return layout.deform(m_slotIndex); }

private:
    /// The setup value of deform float `i`: the vertex itself, or no offset when weighted.
    [[nodiscard]] float setupValue(std::size_t i) const;

    int m_slotIndex;
    const VertexAttachment* m_attachment;
    std::size_t m_length;
    std::vector<float> m_vertices;    ///< m_length per key
    Curves m_curves;
};

} // namespace spine
