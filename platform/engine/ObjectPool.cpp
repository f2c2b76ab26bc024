#include "ObjectPool.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POOL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POOL_UNDER_ASAN 1
#endif
#endif

namespace engine::detail {

namespace {

#ifdef ENGINE_POOL_UNDER_ASAN
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClassCount = ObjectPool::kLargestPooled / kGranule;
// A chunk is aligned to its own size, so a block finds its chunk by masking its address.
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kSpareChunks = 16; // empty chunks kept for the next objects

// The block size of a size class. From 192 bytes on, blocks are whole cache lines and start on one
// (a chunk's header is one line): objects that big, nodes above all, are read a few lines at a time,
// and a line fewer for each is worth the padding.
constexpr std::size_t kLineBytes = 64;
constexpr std::size_t kLinedFrom = 192;
constexpr std::size_t blockBytesOf(std::size_t index) {
    const std::size_t bytes = (index + 1) * kGranule;
    return bytes >= kLinedFrom ? (bytes + kLineBytes - 1) / kLineBytes * kLineBytes : bytes;
}

struct FreeBlock {
    FreeBlock* next;
};

struct alignas(64) Chunk {
    Chunk* previous = nullptr;             // the size class's chunks with room, apart from its current one
    Chunk* next = nullptr;
    FreeBlock* free = nullptr;             // blocks freed since they were cut
    char* bump = nullptr;                  // blocks not cut yet: [bump, end)
    char* end = nullptr;
    std::uint32_t live = 0;
    std::uint32_t blockBytes = 0;
    bool listed = false;                   // on the size class's list of chunks with room

    [[nodiscard]] bool hasRoom() const { return free || bump + blockBytes <= end; }
};
static_assert(sizeof(Chunk) == kLineBytes);

struct SizeClass {
    Chunk* current = nullptr;              // where blocks come from
    Chunk* withRoom = nullptr;             // others with freed blocks, most recently freed into first
};

struct Pool {
    SizeClass classes[kClassCount];
    Chunk* spare = nullptr;                // empty chunks, through `next`
    std::size_t spareCount = 0;
    std::size_t chunkCount = 0;
};

// NOTE: constant-initialised and trivially destroyed, so it is there before any static object is
// made and after every one is gone (objects may be released at exit), and reaching it costs no guard.
constinit Pool g_pool;
static_assert(std::is_trivially_destructible_v<Pool>);

Pool& pool() { return g_pool; }

#ifndef NDEBUG
bool onOwnerThread() {
    static const std::thread::id owner = std::this_thread::get_id();
    return owner == std::this_thread::get_id();
}
#endif

void unlink(SizeClass& sizeClass, Chunk& chunk) {
    (chunk.previous ? chunk.previous->next : sizeClass.withRoom) = chunk.next;
    if (chunk.next) chunk.next->previous = chunk.previous;
    chunk.previous = chunk.next = nullptr;
    chunk.listed = false;
}

Chunk* newChunk(Pool& p, std::size_t blockBytes) {
    void* memory = p.spare;
    if (memory) {
        p.spare = p.spare->next;
        --p.spareCount;
    } else {
        // NOTE: posix_memalign rather than aligned_alloc, which older Android C libraries lack.
        if (posix_memalign(&memory, kChunkBytes, kChunkBytes) != 0) throw std::bad_alloc();
        ++p.chunkCount;
    }
    auto* chunk = new (memory) Chunk;
    chunk->blockBytes = static_cast<std::uint32_t>(blockBytes);
    chunk->bump = reinterpret_cast<char*>(chunk) + sizeof(Chunk);
    chunk->end = reinterpret_cast<char*>(chunk) + kChunkBytes;
    return chunk;
}

void dropChunk(Pool& p, Chunk& chunk) {
    if (p.spareCount < kSpareChunks) {
        chunk.next = p.spare;
        p.spare = &chunk;
        ++p.spareCount;
        return;
    }
    --p.chunkCount;
    std::free(&chunk);
}

} // namespace

void* ObjectPool::allocate(std::size_t bytes) {
    if (!kPooling || bytes - 1 >= kLargestPooled) return ::operator new(bytes); // 0 bytes wraps round
    Pool& p = pool();
    assert(onOwnerThread() && "pooled objects belong to the main thread");
    const std::size_t index = (bytes - 1) / kGranule;
    SizeClass& sizeClass = p.classes[index];
    Chunk* chunk = sizeClass.current;
    if (!chunk || !chunk->hasRoom()) {
        // NOTE: the current chunk, full, is on no list: a block freed into it lists it again.
        if ((chunk = sizeClass.withRoom)) {
            unlink(sizeClass, *chunk);
        } else {
            chunk = newChunk(p, blockBytesOf(index));
        }
        sizeClass.current = chunk;
    }
    ++chunk->live;
    if (FreeBlock* block = chunk->free) {
        chunk->free = block->next;
        return block;
    }
    void* block = chunk->bump;
    chunk->bump += chunk->blockBytes;
    return block;
}

void ObjectPool::deallocate(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!kPooling || bytes - 1 >= kLargestPooled) {
        ::operator delete(block);
        return;
    }
    Pool& p = pool();
    assert(onOwnerThread() && "pooled objects belong to the main thread");
    auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(kChunkBytes - 1));
    assert(chunk->blockBytes == blockBytesOf((bytes - 1) / kGranule));
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = chunk->free;
    chunk->free = freed;
    --chunk->live;
    SizeClass& sizeClass = p.classes[(bytes - 1) / kGranule];
    if (chunk == sizeClass.current) {
        // Emptied, it is cut afresh from its start: the next objects lie in order again.
        if (chunk->live == 0) {
            chunk->free = nullptr;
            chunk->bump = reinterpret_cast<char*>(chunk) + sizeof(Chunk);
        }
        return;
    }
    if (chunk->live == 0) {
        if (chunk->listed) unlink(sizeClass, *chunk);
        dropChunk(p, *chunk);
        return;
    }
    if (chunk->listed) return;
    chunk->next = sizeClass.withRoom;
    if (chunk->next) chunk->next->previous = chunk;
    sizeClass.withRoom = chunk;
    chunk->listed = true;
}

bool ObjectPool::isPooling() { return kPooling; }

std::size_t ObjectPool::getChunkCount() { return kPooling ? pool().chunkCount : 0; }

} // namespace engine::detail
