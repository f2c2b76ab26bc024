// The skeleton node's point-in-slot test, which the toys run for several slots on every touch event:
// a 4-point region and a 100-point mesh, with the heap allocations per call counted.
#include "VELDO_SkeletonNode.h"

#include "Host.h"
#include "Skeleton.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// NOTE: GCC takes the replaced operator delete's free() for a mismatch with the built-in operator new
// wherever it inlines them; here they are a pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Every allocation of the program goes through here; the benchmarks read the count around their loop.
std::atomic<long> g_allocations{0};

} // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void benchSlot(benchmark::State& state, const char* slotName, engine::Vec2 point) {
    HostOptions options;
    options.searchPaths = {std::string(PIMBORA_PACK_DIR) + "/"};
    Host host(options);
    engine::RefPtr<VELDO_SkeletonNode> node = VELDO_SkeletonNode::createWithBinary("test_touch.skel", "test_touch.atlas");
    if (!node) {
        state.SkipWithError("test_touch skeleton missing from the pack");
        return;
    }
    const spine::Slot* slot = node->getSkeleton()->getSkeleton()->findSlot(slotName);
    if (!slot) {
        state.SkipWithError("slot missing");
        return;
    }
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        benchmark::DoNotOptimize(node->slotContainsPoint(slot, point));
    }
    const long allocations = g_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_SlotContainsPointRegion4(benchmark::State& state) {
    benchSlot(state, "square", {5.f, 5.f});
}
BENCHMARK(BM_SlotContainsPointRegion4);

void BM_SlotContainsPointMesh100(benchmark::State& state) {
    benchSlot(state, "mesh100", {560.f, 110.f});
}
BENCHMARK(BM_SlotContainsPointMesh100);

} // namespace
