#include "BambolaObject.h"

#include "BareToySkeleton.h"
#include "PlayedSounds.h"
#include "ToyFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Placeholder lengths (assets/skeletons/bambola.json): every tool step 0.6 s (the scissors' with a
// "bambola_scissor" sound event at 0.3 s); "profumo1" 0.6 s ("bambola_spruzzo" at 0.3 s), then
// "profumo2" 1.5 s; an earring 0.5 s, its removal 0.4 s. Head: "bambo_bacio" 1 s ("bambola_kiss" at
// 0.2 s), "bambo_dance1" and "bambo_dance2" 1.2 s, "bambo_guance" and "bambo_occhiolino" 0.8 s,
// "bambo_tosse" 1 s ("bambola_cough" at 0.2 s), "bambo_breath" 2 s. The head in the middle, the
// powder, mascara and lipstick on the left, the scissors, perfume and earrings on the right.
constexpr float kStepSeconds = 0.6f;
constexpr const char* kClip0 = "bambola_orecchino_clip_0.mp3";

class BambolaObjectTest : public test::ToyFixture {
protected:
    void SetUp() override {
        test::ToyFixture::SetUp();
        m_toy = BambolaObject::create();
        ASSERT_NE(m_toy, nullptr);
        // The toy table's row: (0.5 W, 0.6 H), factors 0.65 and 0.75.
        m_page->placeToy(m_toy, 0.5f, 0.6f, 0.65f, 0.75f);
        step();
        m_toy->setEnabled(true);
        (void)test::takePlayedSounds();
    }

    [[nodiscard]] std::string playing(int track) const { return test::playing(m_toy->getSkeleton(), track); }
    void tapSlot(const std::string& slot) {
        const engine::Vec2 point = test::slotCentre(m_toy, slot);
        tap(point.x, point.y);
    }
    [[nodiscard]] std::size_t takeKidExpressions() {
        const std::size_t count = m_page->getKidExpressions().size();
        m_page->clearKidExpressions();
        return count;
    }

    BambolaObject* m_toy = nullptr;
};

TEST_F(BambolaObjectTest, EachToolStepsThroughItsLooksAndTheDollReactsAfterEachStep) {
    struct Case {
        const char* slot;
        int track;
        std::vector<const char*> steps;   // one cycle and the first step again
        const char* reaction;
        float reactionSeconds;
        const char* stepSound;            // the step's own sound event, if any
    };
    const Case cases[] = {
        {"touch_cipria", BambolaObject::kCipriaTrack, {"ciprialv1", "ciprialv2", "ciprialv3", "ciprialv1"}, "bambo_guance",
         0.8f, nullptr},
        {"touch_mascara", BambolaObject::kMascaraTrack, {"mascaralv1", "mascaralv2", "mascaralv3", "mascaralv1"},
         "bambo_occhiolino", 0.8f, nullptr},
        {"touch_rossetto", BambolaObject::kRossettoTrack,
         {"rossetto1", "rossetto2", "rossetto3", "rossetto4", "rossetto1"}, "bambo_bacio", 1.0f, nullptr},
        {"touch_forbici", BambolaObject::kForbiciTrack, {"forbicilv1", "forbicilv2", "forbicilv3", "forbicilv1"},
         "bambo_dance2", 1.2f, "bambola_scissors_trim_5.mp3"},
    };
    for (const Case& c : cases) {
        for (std::size_t tapIndex = 0; tapIndex < c.steps.size(); ++tapIndex) {
            SCOPED_TRACE(testing::Message() << c.slot << " tap " << tapIndex + 1);
            scriptRand({3});   // the tool sound: clip 3
            if (c.stepSound) scriptRand({5});   // the step's own sound event: variant 5
            tapSlot(c.slot);
            EXPECT_EQ(playing(c.track), c.steps[tapIndex]);
            EXPECT_TRUE(m_toy->isToolBusy());
            EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{"bambola_orecchino_clip_3.mp3"});
            tapSlot(c.slot);   // busy: ignored without a sound
            tapSlot("head");
            EXPECT_TRUE(test::takePlayedSounds().empty());

            advance(kStepSeconds + 0.02f);
            EXPECT_FALSE(m_toy->isToolBusy());
            EXPECT_TRUE(m_toy->isHeadBusy());
            EXPECT_EQ(playing(BambolaObject::kHeadTrack), c.reaction);
            const std::vector<std::string> stepSounds = test::takePlayedSounds();
            if (c.stepSound) {
                EXPECT_EQ(stepSounds, std::vector<std::string>{c.stepSound});
            }
            tapSlot("head");   // a tap on the head during the reaction does nothing
            EXPECT_EQ(playing(BambolaObject::kHeadTrack), c.reaction);
            EXPECT_EQ(takeKidExpressions(), 0u);

            advance(c.reactionSeconds);
            EXPECT_FALSE(m_toy->isHeadBusy());
            EXPECT_EQ(takeKidExpressions(), 1u);
            EXPECT_EQ(playing(BambolaObject::kHeadTrack), "bambo_breath");
            (void)test::takePlayedSounds();
        }
    }
}

TEST_F(BambolaObjectTest, EarringsGoOnOneAfterTheOtherAndTheFourthTapTakesTheLastOffWithoutAReaction) {
    struct Tap {
        const char* first;    // on the earrings' track right after the tap
        const char* second;   // after the removal, "" when nothing follows
        bool reacts;
        std::int32_t step;
    };
    const Tap taps[] = {
        {"orecchino1", "", true, 0},
        {"orecchino1_via", "orecchino2", true, 1},
        {"orecchino2_via", "orecchino3", true, 2},
        {"orecchino3_via", "", false, -1},
        {"orecchino1", "", true, 0},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.first);
        tapSlot("touch_orecchini");
        EXPECT_EQ(m_toy->getEarringStep(), t.step);
        EXPECT_EQ(playing(BambolaObject::kOrecchiniTrack), t.first);
        if (!t.reacts) {
            // No sound, no reaction, and the doll is free at once.
            EXPECT_TRUE(test::takePlayedSounds().empty());
            EXPECT_FALSE(m_toy->isToolBusy() || m_toy->isHeadBusy());
            advance(0.5f);
            EXPECT_EQ(takeKidExpressions(), 0u);
            continue;
        }
        EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{kClip0});
        EXPECT_TRUE(m_toy->isToolBusy());
        if (*t.second) {
            advance(0.42f);   // the removal shows in full before the next earring
            EXPECT_EQ(playing(BambolaObject::kOrecchiniTrack), t.second);
            EXPECT_TRUE(m_toy->isToolBusy());
        }
        advance(0.52f);
        // The earring's end: the tool sound once more and the dance.
        EXPECT_FALSE(m_toy->isToolBusy());
        EXPECT_EQ(test::takePlayedSounds(), std::vector<std::string>{kClip0});
        EXPECT_EQ(playing(BambolaObject::kHeadTrack), "bambo_dance1");
        advance(1.2f);
        EXPECT_EQ(takeKidExpressions(), 1u);
    }
}

TEST_F(BambolaObjectTest, PerfumeMakesTheDollCoughAtTheFirstSprayButLocksTheToolsUntilTheSecondEnds) {
    scriptRand({1, 2, 3});   // the tool sound, the spray's sound event, the cough's
    tapSlot("touch_profumo");
    EXPECT_EQ(playing(BambolaObject::kProfumoTrack), "profumo1");
    advance(kStepSeconds + 0.02f);
    EXPECT_EQ(playing(BambolaObject::kHeadTrack), "bambo_tosse");
    EXPECT_EQ(playing(BambolaObject::kProfumoTrack), "profumo2");
    advance(0.3f);
    EXPECT_EQ(test::takePlayedSounds(), (std::vector<std::string>{"bambola_orecchino_clip_1.mp3", "bambola_spruzzo_2.mp3",
                                                                  "bambola_cough_3.mp3"}));
    advance(0.75f);   // the cough is over (its kid reaction), the second spray is not
    EXPECT_FALSE(m_toy->isHeadBusy());
    EXPECT_TRUE(m_toy->isToolBusy());
    EXPECT_EQ(takeKidExpressions(), 1u);
    tapSlot("touch_cipria");
    tapSlot("head");
    EXPECT_EQ(playing(BambolaObject::kCipriaTrack), "");
    EXPECT_EQ(playing(BambolaObject::kHeadTrack), "bambo_breath");
    advance(0.5f);
    EXPECT_FALSE(m_toy->isToolBusy());
    tapSlot("touch_cipria");
    EXPECT_EQ(playing(BambolaObject::kCipriaTrack), "ciprialv1");
    EXPECT_EQ(takeKidExpressions(), 0u) << "one reaction per spray, not two";
}

TEST_F(BambolaObjectTest, TheHeadPlaysARandomAnimationToATuneThenLaughsAndTheKidReacts) {
    struct Case {
        int draw;
        const char* animation;
        float seconds;
    };
    const Case cases[] = {{0, "bambo_bacio", 1.0f},
                          {1, "bambo_dance1", 1.2f},
                          {2, "bambo_dance2", 1.2f},
                          {3, "bambo_guance", 0.8f},
                          {9, "bambo_occhiolino", 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        scriptRand({c.draw, 2});   // the animation, the tune (numbered from 0)
        if (c.draw == 0) scriptRand({6});   // the kiss's sound event
        tapSlot("head");
        EXPECT_EQ(playing(BambolaObject::kHeadTrack), c.animation);
        tapSlot("touch_mascara");   // busy: ignored without a sound
        EXPECT_EQ(playing(BambolaObject::kMascaraTrack), "");
        advance(c.seconds + 0.02f);
        std::vector<std::string> expected{"bambola_music_2.mp3"};
        if (c.draw == 0) expected.push_back("bambola_kiss_6.mp3");
        expected.push_back("bambola_laugh.mp3");
        EXPECT_EQ(test::takePlayedSounds(), expected);
        EXPECT_EQ(takeKidExpressions(), 1u);
        EXPECT_FALSE(m_toy->isHeadBusy());
    }
}

class BambolaObjectBareArtTest : public test::ToyFixture {};

TEST_F(BambolaObjectBareArtTest, ArtWithoutSlotsOrAnimationsStillReactsAndNeverStaysBusy) {
    test::installBareToySkeleton(writablePath() + "/bare", "bambola");
    BambolaObject* toy = BambolaObject::create();
    ASSERT_NE(toy, nullptr);
    m_page->placeToy(toy, 0.5f, 0.6f, 0.65f, 0.75f);
    step();
    toy->setEnabled(true);
    tap(640.f, 0.6f * 720.f);   // inside the skeleton, in no named region
    EXPECT_TRUE(m_page->getKidExpressions().empty());
    for (auto pressed : {&BambolaObject::bambolaPressed, &BambolaObject::cipriaPressed, &BambolaObject::profumoPressed,
                         &BambolaObject::orecchinoPressed, &BambolaObject::orecchinoPressed}) {
        (toy->*pressed)();
        EXPECT_FALSE(toy->isHeadBusy() || toy->isToolBusy());
    }
    EXPECT_EQ(m_page->getKidExpressions().size(), 5u);
}

} // namespace
