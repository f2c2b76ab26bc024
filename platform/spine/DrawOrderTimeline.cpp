/*
 * Switches a skeleton's draw order at keys, with no blending between them. Stored offsets are
 * expanded to whole orders by orderFromOffsets, and apply hands over the order of the key in
 * force.
 */
#include "DrawOrderTimeline.h"

#include "Skeleton.h"

#include <algorithm>

namespace spine {

DrawOrderTimeline::DrawOrderTimeline(std::size_t frameCount) : Timeline(frameCount), m_orders(frameCount) {}

std::optional<std::vector<int>> DrawOrderTimeline::orderFromOffsets(int slotCount,
                                                                   std::vector<std::pair<int, int>> offsets) {
    if (slotCount < 0) return std::nullopt;
    std::sort(offsets.begin(), offsets.end());
    std::vector<int> order(static_cast<std::size_t>(slotCount), -1);
    std::vector<bool> moved(static_cast<std::size_t>(slotCount), false);
    // Listed slots claim their places first. With 4 slots and the pair (0, 2), slot 0 takes place
    // 2, and the rest fill in to give 1, 2, 0, 3.
    for (auto [slot, offset] : offsets) {
        long target = static_cast<long>(slot) + offset;
        if (slot < 0 || slot >= slotCount || moved[static_cast<std::size_t>(slot)] || target < 0 || target >= slotCount ||
            order[static_cast<std::size_t>(target)] != -1)
            return std::nullopt;
        order[static_cast<std::size_t>(target)] = slot;
        moved[static_cast<std::size_t>(slot)] = true;
    }
    // As many places are free as slots are unmoved, so the search for a gap cannot run past the
    // end.
    std::size_t place = 0;
    for (int slot = 0; slot < slotCount; ++slot) {
        if (moved[static_cast<std::size_t>(slot)]) continue;
        while (order[place] != -1) ++place;
        order[place] = slot;
    }
    return order;
}

void DrawOrderTimeline::setFrame(std::size_t frame, float time, std::vector<int> drawOrder) {
    if (frame >= m_times.size()) return;
    m_times[frame] = time;
    m_orders[frame] = std::move(drawOrder);
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float time, float alpha, MixBase base, bool mixingOut) const {
    // An order cannot be weighed: a positive alpha applies it whole, and zero does nothing unless
    // the entry is mixing out.
    if (m_times.empty() || (alpha <= 0.f && !mixingOut)) return;
    if (mixingOut || time < m_times.front()) {
        if (base == MixBase::Setup) skeleton.setDrawOrderToSetupPose();
        return;
    }
    const std::vector<int>& order = m_orders[findFrame(time)];
    if (order.empty()) skeleton.setDrawOrderToSetupPose();
    else skeleton.setDrawOrderIndices(order);
}

} // namespace spine
