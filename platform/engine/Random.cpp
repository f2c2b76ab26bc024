/*
 * Serves each draw from a replaceable function when one is set, else from the C library's rand()
 * or a Mersenne Twister. One mutex guards both functions and the generator; seeding leaves
 * installed functions in place.
 */
#include "Random.h"

#include <cstdlib>
#include <mutex>
#include <random>

namespace engine {

static_assert(RAND_MAX == Random::RAND_MAXIMUM, "rand()/2^31 must lie in [0, 1)");

namespace {
struct RandomState {
    std::mutex mutex;
    std::function<int()> rand;
    std::function<std::uint32_t()> uniform32;
    std::mt19937 generator{1u};
};

RandomState& state() {
    static RandomState* s = new RandomState; // never destroyed: draws may come at exit
    return *s;
}
} // namespace

int Random::rand() {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.rand) {
        // Runs with the lock held, so the function must not call back into Random: the mutex is
        // not recursive.
        const int value = s.rand();
        return value < 0 ? 0 : value; // a script cannot leave the range
    }
    return std::rand();
}

std::uint32_t Random::uniform32() {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.uniform32) return s.uniform32();
    return static_cast<std::uint32_t>(s.generator());
}

void Random::seed(unsigned seed) {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    std::srand(seed);
    s.generator.seed(seed);
}

void Random::setRandFunction(std::function<int()> draw) {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    s.rand = std::move(draw);
}

void Random::setUniform32Function(std::function<std::uint32_t()> draw) {
    RandomState& s = state();
    std::lock_guard lock(s.mutex);
    s.uniform32 = std::move(draw);
}

// Each call takes the lock itself, so holding it here would deadlock; another thread's draw may
// fall between the steps.
void Random::reset() {
    setRandFunction({});
    setUniform32Function({});
    seed(1);
}

} // namespace engine
