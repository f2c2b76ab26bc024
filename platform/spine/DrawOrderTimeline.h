#pragma once

#include "Timeline.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace spine {

/// Keys that reorder the slots. Each key holds the whole order as slot indices, first drawn first;
/// an empty key means the setup order.
class DrawOrderTimeline : public Timeline {
public:
    explicit DrawOrderTimeline(std::size_t frameCount);

    /// The whole order from (slot index, places moved) pairs, as both file formats store it: listed
    /// slots move, the others keep their relative order in the places left. Nothing when the pairs
    /// are out of range or collide.
    [[nodiscard]] static std::optional<std::vector<int>> orderFromOffsets(int slotCount,
                                                                         std::vector<std::pair<int, int>> offsets);

    void setFrame(std::size_t frame, float time, std::vector<int> drawOrder);
    [[nodiscard]] const std::vector<int>& getDrawOrder(std::size_t frame) const { return m_orders[frame]; }

    void apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const override;
    [[nodiscard]] int getPropertyId(const PropertyLayout& layout) const override { return layout.drawOrder(); }

private:
    std::vector<std::vector<int>> m_orders;
};

} // namespace spine
