#pragma once

#include "Curves.h"
#include "Timeline.h"
#include "Types.h"

#include <cstddef>
#include <vector>

namespace spine {

/// Keys of a slot's colour (r, g, b, a, 0..1), interpolated per channel; a two-colour timeline keys
/// the dark tint (r, g, b) too.
class ColorTimeline : public Timeline {
public:
    ColorTimeline(int slotIndex, std::size_t frameCount, bool twoColor = false);

    void setFrame(std::size_t frame, float time, engine::Color4F color, engine::Color4F dark = {0.f, 0.f, 0.f, 1.f});
    [[nodiscard]] engine::Color4F getColor(std::size_t frame) const;
    [[nodiscard]] engine::Color4F getDarkColor(std::size_t frame) const;
    [[nodiscard]] bool isTwoColor() const { return m_twoColor; }
    [[nodiscard]] Curves& getCurves() { return m_curves; }
    [[nodiscard]] const Curves& getCurves() const { return m_curves; }
    [[nodiscard]] int getSlotIndex() const { return m_slotIndex; }

    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const override;
    [[nodiscard]] int getPropertyId(const PropertyLayout& layout) const override { return layout.slotColor(m_slotIndex); }

private:
    int m_slotIndex;
    bool m_twoColor;
    std::vector<float> m_values;      ///< four per key
    std::vector<float> m_dark;        ///< three per key, two-colour only
    Curves m_curves;
};

} // namespace spine
