#pragma once

#include <cstddef>

namespace engine::detail {

/// Memory for the engine's many small main-thread objects (nodes, actions, listeners, the
/// scheduler's records), in size classes of 16 bytes up to 512 carved from 64 KB chunks. Objects
/// made one after another lie one after another, and freeing one is a push on its chunk's list, so
/// a big scene is built, walked and torn down through a few dense runs of memory instead of the
/// heap's scattered blocks. A chunk that empties goes back to the heap (a few stay for the next
/// scene). Main thread only; larger objects, and every object under AddressSanitizer (so that a
/// use after free is still caught), come from the heap.
class ObjectPool {
public:
    static constexpr std::size_t kLargestPooled = 512;

    /// At least `bytes`, aligned to 16 (to a cache line from 192 bytes on); never null (a failed chunk allocation throws as `new` does).
    [[nodiscard]] static void* allocate(std::size_t bytes);
    /// `bytes` must be what `allocate` was asked for (C++'s sized delete hands it back).
    static void deallocate(void* block, std::size_t bytes) noexcept;

    /// Whether objects come from the pool in this build (not under AddressSanitizer).
    [[nodiscard]] static bool isPooling();
    /// Chunks holding live objects or kept for reuse (tests).
    [[nodiscard]] static std::size_t getChunkCount();
};

} // namespace engine::detail
