/*
 * Checks reference counting by tallying destructor calls: the pool frees an autoreleased object
 * when it drains, unless a `RefPtr` still holds it.
 */
#include "Ref.h"

#include <gtest/gtest.h>

namespace {

struct Counted : engine::Ref {
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }
    // Belongs to the test and must outlive the object, whose destructor writes through it.
    int* m_deaths;
};

TEST(Ref, AutoreleasedObjectLivesUntilThePoolDrains) {
    int deaths = 0;
    auto* object = new Counted(&deaths);
    object->autorelease();
    EXPECT_TRUE(engine::AutoreleasePool::shared().contains(object));
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, RefPtrKeepsAnAutoreleasedObjectPastTheDrain) {
    int deaths = 0;
    engine::RefPtr<Counted> held;
    {
        auto* object = new Counted(&deaths);
        object->autorelease();
        held = object;
    }
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(deaths, 0);
    // The pool's reference went with the drain; the one left is `held`'s.
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held.reset(held.get()); // resetting to the same object must not free it first
    EXPECT_EQ(deaths, 0);
    held.reset();
    EXPECT_EQ(deaths, 1);
}

} // namespace
