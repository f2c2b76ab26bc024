#pragma once

#include "ObjectPool.h"

#include <cstddef>

namespace engine::detail {

/// An empty base that gives a class (and every class derived from it) its memory from the
/// ObjectPool: `new` and `delete` of nodes, actions and listeners. Main thread only, as the objects.
struct PoolAllocated {
    static void* operator new(std::size_t bytes) { return ObjectPool::allocate(bytes); }
    // NOTE: sized, so a delete through a base with a virtual destructor hands back the size of the
    // object's own class, which picks the size class it came from.
    static void operator delete(void* block, std::size_t bytes) noexcept { ObjectPool::deallocate(block, bytes); }
};

} // namespace engine::detail
