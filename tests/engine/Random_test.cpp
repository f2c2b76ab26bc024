/*
 * Checks that `Random` repeats its sequence for a given seed, keeps `rand` within 0 to
 * `RAND_MAXIMUM`, and lets tests script both sources until the engine state is reset.
 */
#include "EngineReset.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

class RandomTest : public ::testing::Test {
protected:
    // Seeds and scripts are shared through static calls, so without this reset they would carry
    // over into the next test.
    void TearDown() override { resetEngineState(); }
};

TEST_F(RandomTest, SeededDefaultsRepeatAndStayInRange) {
    Random::seed(42);
    std::vector<int> first;
    std::vector<std::uint32_t> firstWide;
    for (int i = 0; i < 5; ++i) {
        first.push_back(Random::rand());
        firstWide.push_back(Random::uniform32());
    }
    Random::seed(42);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Random::rand(), first[i]);
        EXPECT_EQ(Random::uniform32(), firstWide[i]);
        EXPECT_GE(first[i], 0);
        EXPECT_LE(first[i], Random::RAND_MAXIMUM);
    }
}

TEST_F(RandomTest, ScriptsReplaceBothSourcesUntilReset) {
    std::vector<int> script = {5, -3, Random::RAND_MAXIMUM};
    std::size_t next = 0;
    // The lambda refers to the locals `script` and `next`, so it must not be called after this
    // test returns.
    Random::setRandFunction([&] { return script[next++ % script.size()]; });
    Random::setUniform32Function([] { return 0xffffffffu; });
    EXPECT_EQ(Random::rand(), 5);
    EXPECT_EQ(Random::rand(), 0) << "a script cannot leave the range";
    EXPECT_EQ(Random::rand(), Random::RAND_MAXIMUM);
    EXPECT_EQ(Random::uniform32(), 0xffffffffu);
    resetEngineState();
    Random::seed(42);
    const int seeded = Random::rand();
    Random::seed(42);
    EXPECT_EQ(Random::rand(), seeded);
}

} // namespace
