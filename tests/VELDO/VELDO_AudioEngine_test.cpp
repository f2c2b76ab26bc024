/*
 * Plays music and effects through the shared VELDO_AudioEngine and checks the outcome twice: in
 * the wrapper's own ids and id list, and in the engine's AudioEngine, which tells what is
 * sounding. The ids the wrapper returns are handed straight to the engine, so both sides must use
 * the same numbers. Effects depend on a stored switch, which is why the settings are cleared
 * before each test. Frames run by step() let a sound reach its end by itself.
 */
#include "VELDO_AudioEngine.h"

#include "VELDO_SettingsKeys.h"

#include "AudioEngine.h"
#include "HostFixture.h"
#include "LogCapture.h"
#include "UserDefault.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::AudioEngine;

// Pack sounds (assets/sounds.txt): lengths in whole 24 ms frames.
constexpr const char* kTheme = "maintheme.mp3";         // 12 s
constexpr const char* kLogoTrack = "logoSoundTrack.mp3"; // 3 s
constexpr const char* kBoing = "boing.mp3";              // 0.48 s
constexpr const char* kTap = "tap2_fase1.mp3";           // 0.12 s
constexpr const char* kSiren = "camion_siren_loop.mp3";  // 1.92 s

class VELDO_AudioEngineTest : public test::HostFixture {
protected:
    void SetUp() override {
        test::HostFixture::SetUp();
        // Has to follow the base set-up, which prepares that directory. With no stored switch,
        // effects are on.
        engine::UserDefault::getInstance().reset();   // settings of this test's writable directory
    }
    static VELDO_AudioEngine& sound() { return *VELDO_AudioEngine::sharedInstance(); }
    static AudioEngine& engineAudio() { return AudioEngine::shared(); }
    static void setEffectsDisabled(bool disabled) {
        engine::UserDefault::getInstance().setBoolForKey(VELDO_SettingsKeys::SFX_DISABLED, disabled);
    }
};

TEST_F(VELDO_AudioEngineTest, EffectsReturnMinusOneWhenDisabledWhileMusicPlaysOn) {
    const int music = sound().playBackgroundMusic(kTheme, true);
    ASSERT_GE(music, 0);
    setEffectsDisabled(true);
    struct Row {
        const char* file;
        bool useLoopForm;
        bool loop;
    };
    // The forms with and without the loop argument are separate entries into the wrapper, so the
    // switch must hold for both.
    for (const Row& row : {Row{kBoing, false, false}, Row{kBoing, true, false}, Row{kSiren, true, true}}) {
        const int id = row.useLoopForm ? sound().playEffect(row.file, row.loop) : sound().playEffect(row.file);
        EXPECT_EQ(id, -1) << row.file;
    }
    sound().stopEffect(-1);   // what callers do with the id they were given: harmless
    EXPECT_TRUE(sound().getEffectIds().empty());
    // 30 frames are 0.5 s, well within the 12 s track, so the count of 1 below is the music alone.
    step(30);
    EXPECT_TRUE(engineAudio().isPlaying(music));
    EXPECT_FLOAT_EQ(engineAudio().getVolume(music), 0.2f);
    EXPECT_EQ(engineAudio().getPlayingCount(), 1u);

    // The parents switch effects on again: the next effect plays.
    setEffectsDisabled(false);
    EXPECT_GE(sound().playEffect(kTap), 0);
}

TEST_F(VELDO_AudioEngineTest, NewTrackStopsThePreviousAndKeepsTheMusicVolume) {
    const int first = sound().playBackgroundMusic(kLogoTrack, false);
    EXPECT_FALSE(engineAudio().isLoop(first));
    const int second = sound().playBackgroundMusic(kTheme, true);
    EXPECT_FALSE(engineAudio().isPlaying(first));
    EXPECT_TRUE(engineAudio().isLoop(second));
    EXPECT_EQ(sound().getMusicId(), second);
    // The same file again restarts the track under a new id.
    const int again = sound().playBackgroundMusic(kTheme, true);
    EXPECT_NE(again, second);
    EXPECT_FALSE(engineAudio().isPlaying(second));
    EXPECT_TRUE(engineAudio().isPlaying(again));

    // The new volume must reach the playing track at once and also be kept for the next one.
    sound().setBackgroundMusicVolume(0.1f);
    EXPECT_FLOAT_EQ(engineAudio().getVolume(again), 0.1f);
    const int next = sound().playBackgroundMusic(kLogoTrack, false);
    EXPECT_FLOAT_EQ(engineAudio().getVolume(next), 0.1f);
    sound().stopBackgroundMusic();
    EXPECT_FALSE(engineAudio().isPlaying(next));
    // Stopping leaves the last id in place, so a valid music id does not mean that music is
    // sounding.
    EXPECT_EQ(sound().getMusicId(), next);
}

TEST_F(VELDO_AudioEngineTest, DuckingLowersEveryEffectAndEffectsStartedMeanwhile) {
    const int before = sound().playEffect(kSiren, true);
    sound().setBackgroundMusicVolume(0.1f);
    sound().setEffectsVolume(0.1f);
    // Starts while effects are lowered: the volume must be remembered, not just applied to the
    // effects already playing.
    const int during = sound().playEffect(kBoing);
    EXPECT_FLOAT_EQ(engineAudio().getVolume(before), 0.1f);
    EXPECT_FLOAT_EQ(engineAudio().getVolume(during), 0.1f);
    sound().setBackgroundMusicVolume(0.2f);
    sound().setEffectsVolume(1.0f);
    EXPECT_FLOAT_EQ(engineAudio().getVolume(before), 1.0f);
    EXPECT_FLOAT_EQ(engineAudio().getVolume(during), 1.0f);
    EXPECT_TRUE(engineAudio().isLoop(before));
    EXPECT_FALSE(engineAudio().isLoop(during));
}

TEST_F(VELDO_AudioEngineTest, IdListFollowsFinishStopAndStopAll) {
    const int tap = sound().playEffect(kTap);       // ends by itself after 0.12 s
    const int boing = sound().playEffect(kBoing);
    const int siren = sound().playEffect(kSiren, true);
    EXPECT_EQ(sound().getEffectIds(), (std::vector<int>{tap, boing, siren}));
    // Nine frames pass the tap's 0.12 s but not the boing's 0.48 s, so one id must leave without a
    // stop call.
    step(9);   // 0.15 s
    EXPECT_EQ(sound().getEffectIds(), (std::vector<int>{boing, siren}));
    sound().stopEffect(boing);
    EXPECT_EQ(sound().getEffectIds(), (std::vector<int>{siren}));
    EXPECT_FALSE(engineAudio().isPlaying(boing));
    // 240 frames are 4 s, more than two rounds of the 1.92 s siren.
    step(240);  // the looping siren never finishes by itself
    EXPECT_EQ(sound().getEffectIds(), (std::vector<int>{siren}));
    sound().playEffect(kBoing);
    sound().stopAllEffects();
    EXPECT_TRUE(sound().getEffectIds().empty());
    // An empty list alone could hide sounds still running, so the engine is asked too.
    EXPECT_EQ(engineAudio().getPlayingCount(), 0u);
}

TEST_F(VELDO_AudioEngineTest, UnplayableFileGivesMinusOneAndIsNotKept) {
    test::LogCapture log;
    // Repeated so that an id kept by mistake after a failure would show in the list.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sound().playEffect("no_such_sound.mp3"), -1);
    EXPECT_TRUE(sound().getEffectIds().empty());
    EXPECT_GE(log.warnings(), 1);
}

} // namespace
