#pragma once

// The registries' lists of records that know their own place in the list (their slot), with holes
// where records went: the action manager's records, the scheduler's timers and updates, the
// dispatcher's listeners.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::detail {

/// Drops the holes (empty entries) of `list` and gives each record left its new place through
/// `slotOf(record)`, a reference to the record's slot.
template <class Entry, class SlotOf>
void closeHoles(std::vector<Entry>& list, SlotOf&& slotOf) {
    std::erase_if(list, [](const Entry& entry) { return !entry; });
    for (std::size_t i = 0; i < list.size(); ++i) slotOf(*list[i]) = static_cast<std::uint32_t>(i);
}

} // namespace engine::detail
