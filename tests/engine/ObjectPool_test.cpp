#include "ObjectPool.h"

#include "ActionInterval.h"
#include "Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using engine::detail::ObjectPool;

struct Block {
    unsigned char* bytes;
    std::size_t size;
    unsigned char mark;
};

bool intact(const Block& block) {
    for (std::size_t i = 0; i < block.size; ++i) {
        if (block.bytes[i] != block.mark) return false;
    }
    return true;
}

TEST(ObjectPool, BlocksOfEverySizeNeverOverlapThroughRandomAllocationsAndFrees) {
    // Each live block is filled with its own mark; a block handed out twice, or one whose size
    // class is wrong, overwrites another's mark.
    std::mt19937 random(27);
    std::uniform_int_distribution<std::size_t> sizes(1, ObjectPool::kLargestPooled + 64);
    std::vector<Block> live;
    for (int round = 0; round < 20000; ++round) {
        if (!live.empty() && random() % 3 == 0) {
            const std::size_t at = random() % live.size();
            ASSERT_TRUE(intact(live[at])) << "block of " << live[at].size << " bytes overwritten";
            ObjectPool::deallocate(live[at].bytes, live[at].size);
            live[at] = live.back();
            live.pop_back();
            continue;
        }
        const std::size_t size = sizes(random);
        auto* bytes = static_cast<unsigned char*>(ObjectPool::allocate(size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 16, 0u);
        const auto mark = static_cast<unsigned char>(round);
        std::memset(bytes, mark, size);
        live.push_back({bytes, size, mark});
    }
    for (const Block& block : live) {
        EXPECT_TRUE(intact(block));
        ObjectPool::deallocate(block.bytes, block.size);
    }
}

TEST(ObjectPool, ObjectsMadeOneAfterAnotherLieOneAfterAnotherAndEmptiedChunksGoBack) {
    if (!ObjectPool::isPooling()) GTEST_SKIP() << "objects come from the heap in this build";
    const std::size_t chunksBefore = ObjectPool::getChunkCount();
    // About 5 MB of 200-byte objects in blocks of whole cache lines (256 bytes, each starting on a
    // line): many chunks, far more than the few kept for reuse.
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i) blocks.push_back(ObjectPool::allocate(200));
    std::size_t adjacent = 0;
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        adjacent += static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]) == 256 ? 1 : 0;
    }
    EXPECT_GT(adjacent, blocks.size() * 98 / 100); // apart from where a new chunk (of 255 blocks) starts
    EXPECT_TRUE(std::all_of(blocks.begin(), blocks.end(),
                            [](void* block) { return reinterpret_cast<std::uintptr_t>(block) % 64 == 0; }));
    EXPECT_GT(ObjectPool::getChunkCount(), chunksBefore + 50);
    // Freed in a shuffled order, as a scene's objects may go.
    std::mt19937 random(3);
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (void* block : blocks) ObjectPool::deallocate(block, 200);
    EXPECT_LE(ObjectPool::getChunkCount(), chunksBefore + 17); // the spares and the current chunk

    // The next objects lie in order again, from the first.
    blocks.clear();
    for (int i = 0; i < 250; ++i) blocks.push_back(ObjectPool::allocate(200));
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        EXPECT_EQ(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]), 256) << i;
    }
    for (void* block : blocks) ObjectPool::deallocate(block, 200);
}

TEST(ObjectPool, NodesAndActionsOfAnySizeComeAndGoThroughTheirOwnClass) {
    // A node bigger than the pooled sizes, and actions deleted through their base, hand the pool
    // back the size of their own class.
    struct BigNode : engine::Node {
        char payload[ObjectPool::kLargestPooled] = {};
    };
    for (int round = 0; round < 3; ++round) {
        engine::RefPtr<engine::Node> parent(engine::Node::create());
        for (int i = 0; i < 300; ++i) {
            engine::Node* child = i % 3 == 0 ? new BigNode : engine::Node::create();
            if (i % 3 == 0) child->autorelease();
            parent->addChild(child, i % 4);
            child->runAction(engine::RepeatForever::create(engine::MoveBy::create(1.f, {1.f, 0.f})));
        }
        engine::AutoreleasePool::shared().drain();
        EXPECT_EQ(parent->getChildrenCount(), 300u);
        parent->removeAllChildren();
        EXPECT_EQ(parent->getChildrenCount(), 0u);
    }
}

} // namespace
