#pragma once

namespace engine::detail {

/// Asks the caches for the line holding `address`, ahead of its use; never faults, whatever the
/// address. Written as an instruction the compiler must keep: GCC 12 drops a `__builtin_prefetch`
/// in an inlined helper that it judges free of side effects (its reference analysis does not count
/// the prefetch), which silently removed the passes' prefetches.
inline void prefetch(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#elif defined(__aarch64__)
    asm volatile("prfm pldl1keep, %0" : : "Q"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

} // namespace engine::detail
