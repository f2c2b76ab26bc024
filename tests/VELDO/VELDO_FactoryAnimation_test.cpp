/*
 * Checks ready-made node animations by running them on a simulated clock and comparing the node
 * with values worked out by hand at chosen moments. Most tests add a plain node of known size,
 * place and scale to an empty scene, start an operation from the shared factory, advance the time
 * and read the node back. Random draws are replaced by scripted ones where the result depends on
 * them, and the script has to be reset before the next case. Sounds are read from a record that
 * the fixture clears first, and callbacks are counted by a node that adds one per call.
 */
#include "VELDO_FactoryAnimation.h"

#include "VELDO_SettingsKeys.h"

#include "ActionInstant.h"
#include "ActionInterval.h"
#include "AudioEngine.h"
#include "PlayedSounds.h"
#include "HostFixture.h"
#include "Random.h"
#include "Scene.h"
#include "Sprite.h"
#include "SpriteBatchNode.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Color3B;
using engine::Vec2;

// Window 1280 × 720. Test nodes: 100 × 50 at (300, 200), scale 2, so 100 points tall as drawn.
constexpr float kW = 1280.f;
// Together with the width this gives the centre, (640, 360), which many expected positions below
// are built on.
constexpr float kH = 720.f;
constexpr Vec2 kStart{300.f, 200.f};
constexpr float kScale = 2.f;
constexpr float kDrawnHeight = 100.f;
// Half a point, and 0.02 for scales and skews, leave room for float rounding yet stay well below
// the changes tested, such as a scale going from 2 to 2.1.
constexpr float kPositionTolerance = 0.5f;
constexpr float kValueTolerance = 0.02f;

// rand() values giving r = rand() / 2^31 exactly.
constexpr int randFor(double r) { return static_cast<int>(r * 2147483648.0); }

VELDO_FactoryAnimation& factory() { return *VELDO_FactoryAnimation::sharedInstance(); }

// A node that counts the calls made on it.
class Probe : public engine::Node {
public:
    // The new node is autoreleased, so it lives on only while a parent or a RefPtr holds it.
    static Probe* create() {
        auto* probe = new Probe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    void ring() { ++rings; }
    int rings = 0;
};

class VELDO_FactoryAnimationTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        engine::UserDefault::getInstance().reset();   // sound effects on
        m_scene = runEmptyScene();
        engine::AudioEngine::shared().clearPlayRecords();
    }

    Probe* addNode() {
        Probe* node = Probe::create();
        node->setContentSize({100.f, 50.f});
        node->setPosition(kStart);
        node->setScale(kScale);
        m_scene->addChild(node);
        return node;
    }
    // rand() answers these values in turn, then the last one for good.
    static void scriptRand(std::vector<int> values) {
        // The counter is shared because the lambda may be copied and its own captures are const;
        // copies then go on through one sequence. The list must not be empty, as size() - 1 would
        // wrap. With {2, 0, 0} the fourth draw answers 0 again.
        auto next = std::make_shared<std::size_t>(0);
        engine::Random::setRandFunction([values = std::move(values), next] {
            const int value = values[std::min(*next, values.size() - 1)];
            ++*next;
            return value;
        });
    }
    static std::vector<std::string> sounds() { return test::takePlayedSounds(); }

    engine::Scene* m_scene = nullptr;
};

// ---- runFunctionAfter and funcPlayEffect ----

TEST_F(VELDO_FactoryAnimationTest, RunFunctionAfterCallsOnceAfterItsDelayUnlessCancelledFirst) {
    // Each row lets half the delay pass, does something to the node and states how many calls must
    // follow.
    struct Row {
        const char* name;
        std::function<void(Probe*)> at250ms;   // what happens to the node half-way
        int rings;
    };
    const Row rows[] = {
        {"left alone", [](Probe*) {}, 1},
        {"removed with clean-up", [](Probe* p) { p->removeFromParent(); }, 0},
        {"actions stopped", [](Probe* p) { p->stopAllActions(); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The reference keeps the probe alive after its removal from the scene, so its count can
        // still be read.
        engine::RefPtr<Probe> probe(addNode());
        factory().runFunctionAfter(0.5f, &Probe::ring, probe.get());
        advance(0.25f);
        row.at250ms(probe.get());
        // The clock now stands at 0.45 s, just short of the 0.5 s delay; the next 0.1 s carries it
        // past.
        advance(0.2f);
        EXPECT_EQ(probe->rings, 0) << "called before its delay";
        advance(0.1f);
        EXPECT_EQ(probe->rings, row.rings);
        // A long further wait shows that the call does not repeat.
        advance(2.f);
        EXPECT_EQ(probe->rings, row.rings) << "called again";
        if (probe->getParent()) probe->removeFromParent();
    }
}

TEST_F(VELDO_FactoryAnimationTest, RunFunctionAfterIgnoresANullNodeOrFunction) {
    factory().runFunctionAfter(0.1f, &Probe::ring, static_cast<Probe*>(nullptr));
    Probe* probe = addNode();
    factory().runFunctionAfter(0.1f, nullptr, probe);
    // With no function there must be no action at all, not merely one that does nothing when its
    // delay ends.
    EXPECT_EQ(probe->getNumberOfRunningActions(), 0u);
    advance(0.2f);
    EXPECT_EQ(probe->rings, 0);
}

TEST_F(VELDO_FactoryAnimationTest, PlayEffectStepPlaysItsSoundWhenReachedAndTheSequenceGoesOn) {
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "sound effects off" : "sound effects on");
        // The setting is stored in the negative: true silences the effects.
        engine::UserDefault::getInstance().setBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, disabled);
        Probe* probe = addNode();
        probe->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.1f),
            engine::CallFunc::create([] { VELDO_FactoryAnimation::sharedInstance()->funcPlayEffect("pong.mp3"); }),
            engine::CallFunc::create(probe, &Probe::ring)));
        // Three frames fall short of the 0.1 s delay, so a sound here would mean it was played
        // when the sequence was built.
        step(3);
        EXPECT_TRUE(sounds().empty()) << "played before the step was reached";
        advance(0.1f);
        EXPECT_EQ(sounds(), disabled ? std::vector<std::string>{} : std::vector<std::string>{"pong.mp3"});
        // The step after the sound must run in both cases, so silence does not cut the sequence
        // short.
        EXPECT_EQ(probe->rings, 1);
        probe->removeFromParent();
    }
}

// ---- the decorative sequences at chosen times ----

struct Expect {
    // Unset fields are not compared, so a check names only what matters at its moment. Within a
    // row the times must not go down, as the loop waits for the difference between neighbours.
    float seconds = 0.f;                  // since the operation was called
    std::optional<Vec2> position;
    std::optional<float> scaleX;
    std::optional<float> scaleY;
    std::optional<float> rotation;
    std::optional<int> opacity;
    std::optional<bool> visible;
    std::optional<uint8_t> red;           // of the colour; the nodes start white
    std::optional<float> skewY;
    std::optional<bool> running;          // any action still running
};

TEST_F(VELDO_FactoryAnimationTest, ReadyMadeSequencesPassTheirKeyValuesAtChosenTimes) {
    struct Row {
        const char* name;
        std::function<void(engine::Node*)> run;
        std::vector<Expect> checks;
    };
    // The helpers below all start from this one, so each fills in the time and the one or two
    // values it checks.
    const auto at = [](float seconds) {
        Expect e;
        e.seconds = seconds;
        return e;
    };
    const auto pos = [&](float s, float x, float y) { Expect e = at(s); e.position = Vec2{x, y}; return e; };
    const auto rot = [&](float s, float degrees) { Expect e = at(s); e.rotation = degrees; return e; };
    const auto scale = [&](float s, float x, float y) { Expect e = at(s); e.scaleX = x; e.scaleY = y; return e; };
    const auto shown = [&](float s, bool visible) { Expect e = at(s); e.visible = visible; return e; };
    const auto running = [&](float s, bool r) { Expect e = at(s); e.running = r; return e; };

    // Half-way through the 0.6 s flip the node is edge-on: no width, 15 degrees of skew and red
    // darkened from 255 to 55. At the end the width is negative, which leaves the node mirrored,
    // with skew and colour restored.
    Expect skewHalf = scale(0.3f, 0.f, kScale);
    skewHalf.skewY = 15.f;
    skewHalf.red = 55;
    Expect skewEnd = scale(0.6f, -kScale, kScale);
    skewEnd.skewY = 0.f;
    skewEnd.red = 255;
    // The orbit version swells by 15 percent instead, from 2 to 2.3 at the half, and is back at 2
    // by 0.6 s.
    Expect orbitHalf = scale(0.3f, kScale * 1.15f, kScale * 1.15f);
    orbitHalf.red = 55;
    Expect orbitEnd = scale(0.6f, kScale, kScale);
    orbitEnd.red = 255;
    // Scale and opacity finish at different times: the scale is read at 0.6 s, the opacity at 0.8
    // s.
    Expect fadeOutScale = scale(0.6f, kScale * 0.5f, kScale * 0.5f);
    Expect fadeOutEnd = at(0.8f);
    fadeOutEnd.opacity = 50;
    Expect fadeInScale = scale(0.6f, kScale * 2.f, kScale * 2.f);
    Expect fadeInEnd = at(0.8f);
    fadeInEnd.opacity = 255;

    // Expected numbers follow from the start values. The bounce falls 460 points, from 820 to 360,
    // and stands still at 0.15 s. At 0.55 s it is half-way through its move, where a bounce-out
    // curve has covered 0.765625, so y is about 467.8. The back ease-in first swings away: at its
    // half it is 0.0876975 × 460, or about 40 points, above 820.
    const Row rows[] = {
        {"little rotation: bob and rock",
         [](engine::Node* n) { factory().runLittleRotationAnimation(n, 10.f, 20.f, 2.f, false); },
         {pos(0.5f, 300.f, 210.f), rot(0.5f, 10.f), pos(1.f, 300.f, 220.f), rot(1.f, 0.f), rot(1.5f, 10.f),
          pos(2.f, 300.f, 200.f), rot(2.f, 0.f), running(2.1f, false)}},
        {"little rotation: random 4.90 s, forever",
         [](engine::Node* n) {
             // The draw of 30 settles the period at 4.90 s, so the node is at the top at 2.45 s,
             // back at 4.9 s and at the top again at 7.35 s.
             scriptRand({30});
             factory().runLittleRotationAnimation(n, 10.f, 20.f, true);
         },
         {pos(2.45f, 300.f, 220.f), pos(4.9f, 300.f, 200.f), pos(7.35f, 300.f, 220.f), running(10.f, true)}},
        {"little translation: 2.80 s each way, forever",
         [](engine::Node* n) {
             // A draw of 0 gives 2.80 s each way: 15 of the 30 points at 1.4 s, all 30 at 2.8 s,
             // back at 5.6 s and out again at 8.4 s.
             scriptRand({0});
             factory().runLittleTranslationAnimation(n, 30.f);
         },
         {pos(1.4f, 315.f, 200.f), pos(2.8f, 330.f, 200.f), pos(5.6f, 300.f, 200.f), pos(8.4f, 330.f, 200.f)}},
        {"flash",
         [](engine::Node* n) {
             // Starting hidden makes the first check count: only the flash itself can have shown
             // the node by 0.1 s.
             n->setVisible(false);
             factory().runFlashAnimation(n, 7);
         },
         {shown(0.1f, true), shown(0.3f, false), shown(0.5f, true), shown(0.7f, false), running(0.75f, false)}},
        {"bouncing in",
         [](engine::Node* n) { factory().runBouncingIn(n, ANIM_DIRECTION_LEFT, {640.f, 360.f}); },
         {pos(0.f, kW * 0.5f, kH + kDrawnHeight), pos(0.15f, 640.f, 820.f),
          pos(0.55f, 640.f, 820.f - 0.765625f * 460.f), pos(0.9f, 640.f, 360.f)}},
        {"animation in: back ease-in",
         [](engine::Node* n) { factory().runAnimIn(n, ANIM_DIRECTION_UP, {640.f, 360.f}); },
         {pos(0.f, 640.f, 820.f), pos(0.55f, 640.f, 820.f + 0.0876975f * 460.f), pos(0.9f, 640.f, 360.f)}},
        {"zoom in and out once",
         [](engine::Node* n) { factory().runZoomInOut(n, 0.5f); },
         {scale(0.5f, 2.f, 2.f), scale(1.1f, 2.1f, 2.1f), scale(1.7f, 2.f, 2.f), running(1.75f, false)}},
        {"zoom in and out forever",
         [](engine::Node* n) { factory().runZoomInOut(n, 0.5f, true); },
         {scale(1.1f, 2.1f, 2.1f), scale(1.7f, 2.f, 2.f), scale(2.8f, 2.1f, 2.1f)}},
        {"rotation left and right",
         [](engine::Node* n) { factory().runRotationLeftRight(n, 0.2f); },
         {rot(0.2f, 0.f), rot(0.6f, 8.f), rot(1.4f, -8.f), rot(1.8f, 0.f), running(1.85f, false)}},
        {"zoom fade out", [](engine::Node* n) { factory().runZoomFadeOut(n); }, {fadeOutScale, fadeOutEnd}},
        {"zoom fade in",
         [](engine::Node* n) {
             // Starts from nothing, so the full 255 at 0.8 s can only come from the fade.
             n->setOpacity(0);
             factory().runZoomFadeIn(n);
         },
         {fadeInScale, fadeInEnd}},
        {"win: grow, dart about, come back",
         [](engine::Node* n) {
             // Eight draws make four points, x before y, as shares of the window: 0.25 × 1280 and
             // 0.75 × 720 give (320, 540), and the last pair gives (960, 180). The node reaches
             // one every 0.2 s from 0.7 s on and is home at (300, 200) by 1.7 s.
             scriptRand({randFor(0.25), randFor(0.75), randFor(0.5), randFor(0.5), randFor(0.125), randFor(0.875),
                         randFor(0.75), randFor(0.25)});
             factory().runWinAnimation(n);
         },
         {scale(0.5f, 2.66f, 2.66f), pos(0.7f, 320.f, 540.f), pos(0.9f, 640.f, 360.f), pos(1.1f, 640.f, 360.f),
          pos(1.3f, 160.f, 630.f), pos(1.5f, 960.f, 180.f), pos(1.7f, 300.f, 200.f), scale(2.2f, 2.f, 2.f),
          running(2.25f, false)}},
        {"flip by skew",
         [](engine::Node* n) { factory().runFlipSkew(n); },
         {skewHalf, skewEnd, running(0.65f, false)}},
        {"flip by orbit", [](engine::Node* n) { factory().runFlipOrbit(n); }, {orbitHalf, orbitEnd}},
        {"liquid: wait, effect, as long again",
         [](engine::Node* n) { factory().runLiquidAnimation(n, 0.5f, 0.2f); },
         {running(1.1f, true), running(1.25f, false)}},
        {"waves once", [](engine::Node* n) { factory().runWaveAnimation(n, 0.5f, 3, 4.f, 0.2f); },
         {running(0.6f, true), running(0.75f, false)}},
        {"waves forever", [](engine::Node* n) { factory().runWaveAnimation(n, 0.5f, 3, 4.f, 0.2f, true); },
         {running(5.f, true)}},
        {"ripple", [](engine::Node* n) { factory().runRippple3d(n); }, {running(1.9f, true), running(2.05f, false)}},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh node per row starts from the known place, scale and colour, whatever the row
        // before did.
        Probe* node = addNode();
        row.run(node);
        float now = 0.f;
        for (const Expect& e : row.checks) {
            SCOPED_TRACE("at " + std::to_string(e.seconds) + " s");
            // Check times count from the call, so only the difference is waited: checks at 0.5 and
            // 1 s advance by 0.5 twice.
            advance(e.seconds - now);
            now = e.seconds;
            if (e.position) {
                EXPECT_NEAR(node->getPosition().x, e.position->x, kPositionTolerance);
                EXPECT_NEAR(node->getPosition().y, e.position->y, kPositionTolerance);
            }
            if (e.scaleX) {
                EXPECT_NEAR(node->getScaleX(), *e.scaleX, kValueTolerance);
            }
            if (e.scaleY) {
                EXPECT_NEAR(node->getScaleY(), *e.scaleY, kValueTolerance);
            }
            if (e.rotation) {
                EXPECT_NEAR(node->getRotation(), *e.rotation, 0.05f);
            }
            if (e.opacity) {
                EXPECT_EQ(node->getOpacity(), *e.opacity);
            }
            if (e.visible) {
                EXPECT_EQ(node->isVisible(), *e.visible);
            }
            if (e.red) {
                EXPECT_EQ(node->getColor().r, *e.red);
            }
            if (e.skewY) {
                EXPECT_NEAR(node->getSkewY(), *e.skewY, kValueTolerance);
            }
            if (e.running) {
                EXPECT_EQ(node->getNumberOfRunningActions() > 0, *e.running);
            }
        }
        node->removeFromParent();
        // The scripted draws stay installed until reset and would otherwise decide the next row's
        // timing.
        engine::Random::reset();
    }
}

TEST_F(VELDO_FactoryAnimationTest, TaggedSequencesCarryTheirTags) {
    Probe* node = addNode();
    factory().runLittleRotationAnimation(node, 5.f, 5.f, 1.f, true);
    factory().runFlashAnimation(node, 42);
    factory().runFlashAnimation(node);   // untagged
    EXPECT_NE(node->getActionByTag(VELDO_FactoryAnimation::kLittleRotationTag), nullptr);
    EXPECT_NE(node->getActionByTag(42), nullptr);
    // Bob and rock together count as one running action, so a single tag stops both; the two
    // flashes make up the rest of the three.
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    node->stopActionByTag(VELDO_FactoryAnimation::kLittleRotationTag);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
}

TEST_F(VELDO_FactoryAnimationTest, AnimOutLeavesByItsDirectionThenCallsItsTarget) {
    // Up and down end half the drawn height, 50 points, beyond the edge: y is 770 or -50. Right
    // and left end at x 3200 and -1920, two window widths from the centre. The value 9 matches
    // none of the four directions, and the move then goes to (0, 0).
    struct Row {
        int direction;
        Vec2 end;
    };
    const Row rows[] = {
        {ANIM_DIRECTION_UP, {kW * 0.5f, kH + kDrawnHeight * 0.5f}},
        {ANIM_DIRECTION_DOWN, {kW * 0.5f, -kDrawnHeight * 0.5f}},
        {ANIM_DIRECTION_RIGHT, {kW * 2.5f, kH * 0.5f}},
        {ANIM_DIRECTION_LEFT, {kW * -1.5f, kH * 0.5f}},
        {9, {0.f, 0.f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.direction);
        Probe* node = addNode();
        Probe* target = addNode();
        factory().runAnimOut(node, static_cast<enAnimDirection>(row.direction), 0.5f, &Probe::ring, target);
        // At 0.45 s the 0.5 s move is still under way, so the target must not have been called
        // yet; the remaining 0.05 s finishes the move and makes the call.
        advance(0.45f);
        EXPECT_EQ(target->rings, 0);
        advance(0.05f);
        EXPECT_NEAR(node->getPosition().x, row.end.x, kPositionTolerance);
        EXPECT_NEAR(node->getPosition().y, row.end.y, kPositionTolerance);
        EXPECT_EQ(target->rings, 1);
        // Without a target the move alone runs.
        factory().runAnimOut(target, static_cast<enAnimDirection>(row.direction), 0.5f, &Probe::ring,
                             static_cast<Probe*>(nullptr));
        advance(0.6f);
        // The former target is now the node that moves. Its count stays at the one call from the
        // first move, since a null target leaves nothing to ring.
        EXPECT_EQ(target->rings, 1);
        node->removeFromParent();
        target->removeFromParent();
    }
}

TEST_F(VELDO_FactoryAnimationTest, FlipsRunTheirStepsBetweenTheHalvesAndPlayTheirSound) {
    using Flip = void (VELDO_FactoryAnimation::*)(engine::Node*, engine::FiniteTimeAction*, engine::FiniteTimeAction*);
    // Both flips share one signature, so a member pointer puts them through the same checks.
    for (const Flip flip : {&VELDO_FactoryAnimation::runFlipOrbit, &VELDO_FactoryAnimation::runFlipSkew}) {
        Probe* node = addNode();
        Probe* first = addNode();
        Probe* second = addNode();
        (factory().*flip)(node, engine::CallFunc::create(first, &Probe::ring),
                          engine::CallFunc::create(second, &Probe::ring));
        // Read before any time passes, which shows that the sound starts with the call and not
        // with a later step. Reading it also empties the record for the second flip.
        EXPECT_EQ(sounds(), std::vector<std::string>{VELDO_FactoryAnimation::kFlipSound});
        advance(0.25f);
        EXPECT_EQ(first->rings, 0);
        // The clock reaches 0.3 s, the middle of the flip. The first step runs there and the
        // second only after the other half, at 0.6 s.
        advance(0.05f);
        EXPECT_EQ(first->rings, 1);
        EXPECT_EQ(second->rings, 0);
        advance(0.3f);
        EXPECT_EQ(second->rings, 1);
        for (Probe* p : {node, first, second}) p->removeFromParent();
    }
}

TEST_F(VELDO_FactoryAnimationTest, ShufflesDealThePositionsOutAtRandom) {
    for (const bool throughCentre : {false, true}) {
        SCOPED_TRACE(throughCentre ? "through the centre" : "straight");
        const Vec2 places[] = {{100.f, 100.f}, {200.f, 100.f}, {300.f, 100.f}};
        std::vector<engine::Node*> cards;
        for (const Vec2& place : places) {
            Probe* card = addNode();
            card->setPosition(place);
            cards.push_back(card);
        }
        // Place A takes card C (2 of 3), place B card A (0 of 2), place C card B; a null entry is skipped.
        scriptRand({2, 0, 0});
        std::vector<engine::Node*> list = cards;
        // The null sits between A and B, so index 2 of the whole list is B while index 2 of the
        // real cards is C. The expected ends hold only if the null is dropped before the draws.
        list.insert(list.begin() + 1, nullptr);
        if (throughCentre) {
            factory().runShuffleCardsWithOrigin(list);
        } else {
            factory().runShuffleCards(list);
        }
        EXPECT_EQ(sounds(), std::vector<std::string>{VELDO_FactoryAnimation::kShuffleSound});
        // The straight deal is finished after 0.8 s. Through the centre, all the cards lie at
        // (640, 360) by now and need another 0.8 s to reach their places.
        advance(0.8f);
        if (throughCentre) {
            for (engine::Node* card : cards) {
                EXPECT_NEAR(card->getPosition().x, kW * 0.5f, kPositionTolerance);
                EXPECT_NEAR(card->getPosition().y, kH * 0.5f, kPositionTolerance);
            }
            advance(0.8f);
        }
        // Read from the card's side: A went to place B, B to place C and C to place A.
        const Vec2 expected[] = {places[1], places[2], places[0]};   // where A, B and C end
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_NEAR(cards[i]->getPosition().x, expected[i].x, kPositionTolerance) << i;
            EXPECT_NEAR(cards[i]->getPosition().y, expected[i].y, kPositionTolerance) << i;
        }
        for (engine::Node* card : cards) card->removeFromParent();
        engine::Random::reset();
    }
    factory().runShuffleCards({});   // nothing to deal: no sound
    EXPECT_TRUE(sounds().empty());
}

// ---- confetti ----

engine::SpriteBatchNode* glitterBatch(engine::Node* node) {
    // Returns the first batch among the children, or null when there is none; the glitter test
    // relies on that null to see that the shower has cleared away.
    for (engine::Node* child : node->getChildren()) {
        if (auto* batch = dynamic_cast<engine::SpriteBatchNode*>(child)) return batch;
    }
    return nullptr;
}

TEST_F(VELDO_FactoryAnimationTest, GlitterRainsItsPiecesThenClearsAway) {
    // One value of r answers all draws in a row, so the pieces do not scatter and one set of
    // numbers describes them. A short shower has bands of 80, 80 and 40 pieces, a long one four
    // times as many: 320, 320 and 160.
    struct Row {
        const char* name;
        bool longShower;
        double r;                   // every random draw
        std::size_t pieces;
        std::size_t secondBand;     // first index of each later band
        std::size_t thirdBand;
        float firstScale;           // 1.5 × the first band's size
        float thirdScale;
        float angle;
        Vec2 halfWay;               // where the pieces are half-way through their fall
        float fallSeconds;
        float flutterSeconds;
    };
    const Row rows[] = {
        {"short, r = 0", false, 0.0, 200, 80, 160, 1.5f * 0.35f, 1.5f * 0.5f, 0.f, {-60.f, 720.f - 396.f}, 4.f, 1.2f},
        {"short, r = 0.5", false, 0.5, 200, 80, 160, 1.5f * 0.315f, 1.5f * 0.45f, 180.f,
         {620.f, 1620.f - 911.f}, 5.f, 1.05f},
        {"long, r = 0", true, 0.0, 800, 320, 640, 1.5f * 0.35f, 1.5f * 0.5f, 0.f, {-60.f, 720.f - 396.f}, 4.f, 1.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scriptRand({randFor(row.r)});
        Probe* node = addNode();
        // An unscaled node at the origin keeps its own scale and offset out of the expected
        // positions.
        node->setScale(1.f);
        node->setPosition(0.f, 0.f);
        if (row.longShower) {
            factory().runLongGlitter(node);
        } else {
            factory().runGlitter(node);
        }
        engine::SpriteBatchNode* batch = glitterBatch(node);
        ASSERT_NE(batch, nullptr);
        EXPECT_EQ(batch->getLocalZOrder(), VELDO_FactoryAnimation::kGlitterZOrder);
        ASSERT_EQ(batch->getChildrenCount(), row.pieces);
        const auto piece = [batch](std::size_t i) { return static_cast<engine::Sprite*>(batch->getChildren()[i]); };
        // Takes both sides of each band's edge: pieces 0, 79, 80, 159 and 160 in a short shower. A
        // band that began one piece early or late would show the wrong picture cell.
        const std::size_t firsts[] = {0, row.secondBand - 1, row.secondBand, row.thirdBand - 1, row.thirdBand};
        const float cellX[] = {85.33f, 85.33f, 42.67f, 42.67f, 0.f};
        for (std::size_t k = 0; k < 5; ++k) {
            const engine::Rect& rect = piece(firsts[k])->getTextureRect();
            EXPECT_NEAR(rect.origin.x, cellX[k], 0.01f) << "piece " << firsts[k];
            EXPECT_FLOAT_EQ(rect.size.width, 32.f);
            EXPECT_FLOAT_EQ(rect.size.height, 27.f);
        }
        // The height is compared because the flutter changes only the width, which is checked
        // separately below.
        EXPECT_NEAR(piece(0)->getScaleY(), row.firstScale, 1e-4f);
        EXPECT_NEAR(piece(row.thirdBand)->getScaleY(), row.thirdScale, 1e-4f);
        EXPECT_NEAR(piece(0)->getRotation(), row.angle, 1e-3f);
        EXPECT_NE(piece(0)->getActionByTag(VELDO_FactoryAnimation::kGlitterFlutterTag), nullptr);

        advance(row.flutterSeconds);
        // Half a flutter turns the width from 0.525 to -0.525 when r is 0, so the piece is seen
        // mirrored.
        EXPECT_NEAR(piece(0)->getScaleX(), -row.firstScale, 1e-3f) << "flutter half";
        // Takes off the time already spent, so the clock stands at half the fall: with r = 0 that
        // is 1.2 s and then 0.8 s of the 4 s.
        advance(row.fallSeconds / 2.f - row.flutterSeconds);
        EXPECT_NEAR(piece(0)->getPosition().x, row.halfWay.x, kPositionTolerance);
        EXPECT_NEAR(piece(0)->getPosition().y, row.halfWay.y, 1.f);
        advance(row.fallSeconds / 2.f);
        // One more frame lets the removal at the end of the fall take effect before the batch is
        // looked for.
        step();
        EXPECT_EQ(glitterBatch(node), nullptr) << "pieces or their batch left behind";
        node->removeFromParent();
        engine::Random::reset();
    }
}

TEST_F(VELDO_FactoryAnimationTest, StopGlitterEndsOnePieceEarly) {
    Probe* node = addNode();
    factory().runGlitter(node);
    engine::SpriteBatchNode* batch = glitterBatch(node);
    ASSERT_NE(batch, nullptr);
    // The reference keeps the piece alive after it leaves the batch, so its parent and actions can
    // still be read.
    engine::RefPtr<engine::Node> piece(batch->getChildren()[0]);
    factory().stopGlitter(piece.get());
    EXPECT_EQ(piece->getParent(), nullptr);
    EXPECT_EQ(piece->getNumberOfRunningActions(), 0u);
    // Just the one piece has gone; the other 199 of the 200 keep falling.
    EXPECT_EQ(batch->getChildrenCount(), 199u);
    factory().stopGlitter(nullptr);   // harmless
}

} // namespace
