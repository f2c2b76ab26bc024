/*
 * Exercises the observer registry end to end: listeners register a member function under a name, a
 * post calls them, and the tests compare the resulting call order with an expected list. The
 * listeners of a test write to one shared journal, so its contents show both who was called and in
 * what sequence. The registry is reached through a single shared instance, so the fixture resets
 * it before and after each test to keep registrations from leaking into the next one.
 */
#include "NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::NotificationCenter;
using engine::Ref;

// An observer that records what it receives and can run a scripted action when notified.
struct Listener : Ref {
    explicit Listener(std::string name, std::vector<std::string>* journal) : m_name(std::move(name)), m_journal(journal) {}
    // Journals the name before running the scripted action, so the entry precedes whatever further
    // calls that action sets off.
    void onNotify(Ref* object) {
        m_journal->push_back(m_name);
        m_lastObject = object;
        if (m_action) m_action();
    }
    void onOther(Ref*) { m_journal->push_back(m_name + ":other"); }

    std::string m_name;
    std::vector<std::string>* m_journal;
    Ref* m_lastObject = nullptr;
    std::function<void()> m_action;
};

struct Token : Ref {};

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { center().reset(); }
    // The registry outlives the fixture, so it is emptied here while the listeners it was given
    // still exist.
    void TearDown() override { center().reset(); }
    static NotificationCenter& center() { return NotificationCenter::getInstance(); }

    // Declared before the listeners because they are constructed with its address.
    std::vector<std::string> m_journal;
    Listener a{"a", &m_journal};
    Listener b{"b", &m_journal};
    Listener c{"c", &m_journal};
};

TEST_F(NotificationCenterTest, PostReachesObserversOfTheNameInRegistrationOrder) {
    Token object;
    // b registers ahead of a, so the expected order can come only from registration, not from the
    // order of declaration or of names.
    center().addObserver(&b, &Listener::onNotify, "N");
    center().addObserver(&a, &Listener::onNotify, "N");
    center().addObserver(&c, &Listener::onNotify, "Other");
    center().postNotification("N", &object);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(a.m_lastObject, &object);
    center().postNotification("Nobody listens");
    EXPECT_EQ(m_journal.size(), 2u);
}

TEST_F(NotificationCenterTest, SecondRegistrationOfTargetAndNameIsIgnored) {
    center().addObserver(&a, &Listener::onNotify, "N");
    center().addObserver(&a, &Listener::onOther, "N"); // the first registration stays
    center().addObserver(&a, &Listener::onOther, "M"); // another name is a separate registration
    // Had the second registration replaced the first, this post would journal "a:other" instead of
    // "a".
    center().postNotification("N");
    center().postNotification("M");
    EXPECT_EQ(m_journal, (std::vector<std::string>{"a", "a:other"}));
    EXPECT_EQ(center().observerCount(), 2u);
}

TEST_F(NotificationCenterTest, ObjectFilterPassesOnlyThatObject) {
    Token wanted, other;
    center().addObserver(&a, &Listener::onNotify, "N", &wanted);
    center().addObserver(&b, &Listener::onNotify, "N");
    // The filtered observer a skips both this object and the null one below, while b, registered
    // without a filter, hears all three posts: b, b, then a and b.
    center().postNotification("N", &other);
    center().postNotification("N", nullptr);
    center().postNotification("N", &wanted);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"b", "b", "a", "b"}));
}

TEST_F(NotificationCenterTest, RemovalDuringPostIsSafeAndTakesEffectAtOnce) {
    center().addObserver(&a, &Listener::onNotify, "N");
    center().addObserver(&b, &Listener::onNotify, "N");
    center().addObserver(&c, &Listener::onNotify, "N");
    // a removes b (not yet called) and itself; c added again during the post is ignored as a repeat,
    // and a brand-new registration made during the post waits for the next one.
    Listener late{"late", &m_journal};
    // Runs inside the first post, right after a is journalled: b drops out before its turn, c is
    // still reached although a has left the list, and late is first heard in the second post.
    a.m_action = [&] {
        center().removeObserver(&b, "N");
        center().removeAllObservers(&a);
        center().addObserver(&late, &Listener::onNotify, "N");
    };
    center().postNotification("N");
    EXPECT_EQ(m_journal, (std::vector<std::string>{"a", "c"}));
    m_journal.clear();
    center().postNotification("N");
    EXPECT_EQ(m_journal, (std::vector<std::string>{"c", "late"}));
}

TEST_F(NotificationCenterTest, RemoveOneNameOrEveryNameOfATarget) {
    center().addObserver(&a, &Listener::onNotify, "N");
    center().addObserver(&a, &Listener::onNotify, "M");
    center().addObserver(&b, &Listener::onNotify, "N");
    center().removeObserver(&a, "N");
    center().removeObserver(&c, "N"); // never registered: nothing happens
    EXPECT_FALSE(center().hasObserver(&a, "N"));
    EXPECT_TRUE(center().hasObserver(&a, "M"));
    // The result counts the registrations removed: "N" went above, so only "M" is left.
    EXPECT_EQ(center().removeAllObservers(&a), 1);
    center().postNotification("N");
    center().postNotification("M");
    EXPECT_EQ(m_journal, (std::vector<std::string>{"b"}));
}

TEST_F(NotificationCenterTest, ThePostTapHearsEveryPostFirstUntilReset) {
    std::vector<std::string> tapped;
    // Writing to the shared journal as well as to its own list lets the test see that the tap runs
    // ahead of the observers.
    center().setPostTap([&](const std::string& name) { tapped.push_back("tap:" + name); m_journal.push_back("tap"); });
    center().addObserver(&a, &Listener::onNotify, "N");
    center().postNotification("N");
    center().postNotification("nobody listens");
    EXPECT_EQ(tapped, (std::vector<std::string>{"tap:N", "tap:nobody listens"}));
    EXPECT_EQ(m_journal, (std::vector<std::string>{"tap", "a", "tap"}));
    // Drops the tap along with the observers, so the next post leaves the count at two.
    center().reset();
    center().postNotification("N");
    EXPECT_EQ(tapped.size(), 2u);
}

} // namespace
