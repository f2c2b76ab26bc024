/*
 * Plays seeded random input into a hosted app and checks the stream of events that arrives. The
 * app's life-cycle calls and the touch and key listeners all append to one journal, so their
 * relative order is kept. The play helper drives the monkey frame by frame and returns that
 * journal. One test compares journals between seeds; the other replays a journal as a small state
 * machine of fingers and background.
 */
#include "Monkey.h"

#include "Application.h"
#include "Director.h"
#include "EventDispatcher.h"
#include "EventListenerKeyboard.h"
#include "EventListenerTouchAllAtOnce.h"
#include "HostFixture.h"
#include "Scene.h"
#include "Touch.h"

#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

/// A device journal: every touch, key and life-cycle call the game would see, with the frame it came in.
class JournalApp : public Application {
public:
    explicit JournalApp(std::vector<std::string>* journal) : m_journal(journal) {}
    bool applicationDidFinishLaunching() override {
        Director::getInstance()->runWithScene(Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override { m_journal->push_back("background"); }
    void applicationWillEnterForeground() override { m_journal->push_back("foreground"); }

private:
    // Not owned: it points at the fixture's journal.
    std::vector<std::string>* m_journal;
};

class MonkeyTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(host().launch(std::make_unique<JournalApp>(&m_journal)));
        step();
        auto* touches = EventListenerTouchAllAtOnce::create();
        // Makes one handler per touch phase. The inner lambda outlives SetUp, so it copies the
        // pointer, which stays valid because the phases are string literals. A call with two
        // touches adds two entries, such as "down 0" and "down 1".
        auto log = [this](const char* what) {
            return [this, what](const std::vector<Touch*>& list, Event*) {
                for (Touch* t : list) m_journal.push_back(std::string(what) + " " + std::to_string(t->getId()));
            };
        };
        touches->onTouchesBegan = log("down");
        touches->onTouchesMoved = log("move");
        touches->onTouchesEnded = log("up");
        touches->onTouchesCancelled = log("cancel");
        auto* keys = EventListenerKeyboard::create();
        // The key code is not looked at: whichever key is pressed is journaled as "back".
        keys->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { m_journal.push_back("back"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    }

    /// Runs a monkey to its end; returns the journal it made, one entry per event seen.
    std::vector<std::string> play(unsigned seed, int events, Monkey* kept = nullptr) {
        m_journal.clear();
        Monkey monkey(seed, events, 1280.f, 720.f);
        // The cap turns a monkey that never finishes into a failed check below instead of an
        // endless loop.
        for (int frame = 0; frame < 100000 && !monkey.done(); ++frame) {
            monkey.beforeFrame(host());
            // One mark per frame, so two equal journals also agree on the frame in which each
            // event came.
            m_journal.push_back("|");
            step();
        }
        EXPECT_TRUE(monkey.done());
        // The monkey is local to this call; the copy lets the caller read its counts afterwards.
        if (kept) *kept = monkey;
        return m_journal;
    }

    std::vector<std::string> m_journal;
};

TEST_F(MonkeyTest, ASeedGivesTheSameEventsFrameForFrameAndAnotherSeedOthers) {
    const std::vector<std::string> first = play(5, 300);
    // Both runs use the same running app, so nothing left over from the first may change the
    // second.
    EXPECT_EQ(play(5, 300), first);
    EXPECT_NE(play(6, 300), first);
}

TEST_F(MonkeyTest, SendsEveryKindOfEventAndLeavesNoFingerDownNorTheAppInTheBackground) {
    // A placeholder to be overwritten: play copies its finished monkey here.
    Monkey monkey(1, 1, 1.f, 1.f);
    const std::vector<std::string> journal = play(3, 1000, &monkey);
    EXPECT_EQ(monkey.eventsStarted(), 1000);
    int sum = 0;
    for (Monkey::Kind kind : {Monkey::Kind::Tap, Monkey::Kind::Drag, Monkey::Kind::TwoFingers, Monkey::Kind::Back,
                              Monkey::Kind::Background}) {
        EXPECT_GT(monkey.count(kind), 0) << static_cast<int>(kind);
        sum += monkey.count(kind);
    }
    // With the total also 1000, no event is counted under two kinds or left out of these five.
    EXPECT_EQ(sum, 1000);

    std::map<std::string, int> down; // finger → touches down and not yet up
    bool background = false;
    int moves = 0, twoAtOnce = 0, backs = 0, trips = 0;
    for (const std::string& entry : journal) {
        if (entry == "background") {
            EXPECT_FALSE(background);
            for (const auto& [finger, n] : down) EXPECT_EQ(n, 0) << "a finger down when the app left";
            background = true;
            ++trips;
        } else if (entry == "foreground") {
            EXPECT_TRUE(background);
            background = false;
        } else if (entry == "back") {
            ++backs;
        } else if (entry != "|") {
            EXPECT_FALSE(background) << "a touch in the background: " << entry;
            const std::string finger = entry.substr(entry.find(' ') + 1);
            if (entry.rfind("down", 0) == 0) {
                // The old value is compared, so a finger must be at 0 before it goes down and,
                // below, at 1 before it goes up. A "cancel" entry changes no count, so a cancelled
                // finger stays at 1 and fails a later check.
                EXPECT_EQ(down[finger]++, 0) << "a finger down twice";
                // Reached only on a "down" entry, so a two-finger gesture is counted once, when
                // its second finger lands.
                if (down["0"] + down["1"] == 2) ++twoAtOnce;
            } else if (entry.rfind("up", 0) == 0) {
                EXPECT_EQ(down[finger]--, 1) << "a finger up that was not down";
            } else if (entry.rfind("move", 0) == 0) {
                ++moves;
            }
        }
    }
    EXPECT_FALSE(background);
    EXPECT_EQ(down["0"], 0);
    EXPECT_EQ(down["1"], 0);
    EXPECT_EQ(backs, monkey.count(Monkey::Kind::Back));
    EXPECT_EQ(trips, monkey.count(Monkey::Kind::Background));
    EXPECT_EQ(twoAtOnce, monkey.count(Monkey::Kind::TwoFingers));
    // Strictly more moves than drags: 200 drags would need at least 201 moves, those of two-finger
    // gestures included.
    EXPECT_GT(moves, monkey.count(Monkey::Kind::Drag));
}

} // namespace
