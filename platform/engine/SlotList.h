#pragma once

// The registries' lists of records that know their own place in the list (their slot), with holes
// where records went: the action manager's records, the scheduler's timers and updates, the
// dispatcher's listeners.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::detail {

/// Drops the holes (empty entries) of `list` and gives each record left its new place through
/// `slotOf(record)`, a reference to the record's slot.
template <class Entry, class SlotOf>
void closeHoles(std::vector<Entry>& list, SlotOf&& slotOf) {
    std::erase_if(list, [](const Entry& entry) { return !entry; });
    for (std::size_t i = 0; i < list.size(); ++i) slotOf(*list[i]) = static_cast<std::uint32_t>(i);
}

/// An update's walk that closes the holes as it goes: the record at `from` moved down to `kept`
/// over the holes before it (its old place left empty), told its new place through `slotOf`.
template <class Entry, class SlotOf>
auto& keepAt(std::vector<Entry>& list, std::size_t from, std::size_t kept, SlotOf&& slotOf) {
    if (kept != from) {
        list[kept] = std::exchange(list[from], nullptr);
        slotOf(*list[kept]) = static_cast<std::uint32_t>(kept);
    }
    return *list[kept];
}

} // namespace engine::detail
