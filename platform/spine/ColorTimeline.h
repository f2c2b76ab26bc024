#pragma once

#include "Curves.h"
#include "Timeline.h"
#include "Types.h"

#include <cstddef>
#include <vector>

namespace spine {

/// Keys of a slot's colour (r, g, b, a, 0..1), interpolated per channel.
class ColorTimeline : public Timeline {
public:
    ColorTimeline(int slotIndex, std::size_t frameCount);

    void setFrame(std::size_t frame, float time, engine::Color4F color);
    [[nodiscard]] engine::Color4F getColor(std::size_t frame) const;
    [[nodiscard]] Curves& getCurves() { return m_curves; }
    [[nodiscard]] const Curves& getCurves() const { return m_curves; }
    [[nodiscard]] int getSlotIndex() const { return m_slotIndex; }

    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const override;
    [[nodiscard]] int getPropertyId(const PropertyLayout& layout) const override { return layout.slotColor(m_slotIndex); }

private:
    int m_slotIndex;
    std::vector<float> m_values;      ///< four per key
    Curves m_curves;
};

} // namespace spine
