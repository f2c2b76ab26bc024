/*
 * Plays sounds from the pack on the shared audio engine and checks finish callbacks, pausing, ids,
 * play records and background music. Time is simulated: a test moves the audio clock either
 * through main loop frames or by calling update() with a number of seconds, so the moment a sound
 * ends can be worked out exactly. The engine is a singleton, so the fixture resets its state
 * before and after a test.
 */
#include "AudioEngine.h"

#include "Director.h"
#include "EngineReset.h"
#include "FileUtils.h"
#include "LogCapture.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::AudioEngine;
using engine::FileUtils;

// A fixed step in place of real time. At this rate the 0.48 s sound spans 28.8 frames and so ends
// in the 29th.
constexpr float kFrame = 1.f / 60.f;
// Pack sounds and their lengths (see assets/sounds.txt): whole 24 ms frames.
constexpr const char* kBoing = "boing.mp3";   // 0.48 s
constexpr const char* kTap = "tap2_fase1.mp3"; // 0.12 s

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::resetEngineState();
        FileUtils::getInstance().setSearchPaths({PIMBORA_PACK_DIR});
    }
    void TearDown() override {
        engine::resetEngineState();
        FileUtils::getInstance().setSearchPaths(m_savedSearchPaths);
    }
    static AudioEngine& audio() { return AudioEngine::shared(); }
    // Frames of the engine: the audio clock advances with them.
    static void frames(int count) {
        for (int i = 0; i < count; ++i) engine::Director::getInstance()->mainLoop(kFrame);
    }

    // Initialised when the fixture is constructed, before SetUp() replaces the paths. Filled in
    // after that call, it would save the pack directory and TearDown() would restore the wrong
    // list.
    std::vector<std::string> m_savedSearchPaths = FileUtils::getInstance().getSearchPaths();
};

TEST_F(AudioEngineTest, FinishCallbackFiresOnceWhenTheFileHasPlayedItsLength) {
    EXPECT_FLOAT_EQ(audio().getFileDuration(kBoing), 0.48f);
    const int id = audio().play(kBoing);
    ASSERT_GE(id, 0);
    EXPECT_FLOAT_EQ(audio().getDuration(id), 0.48f);
    std::vector<std::pair<int, std::string>> finished;
    int chained = AudioEngine::kInvalidId;
    // Captures locals by reference, so the frames that may fire it have to run inside this test
    // body.
    audio().setFinishCallback(id, [&](int which, const std::string& file) {
        finished.emplace_back(which, file);
        chained = audio().play(kTap);   // starting a sound from the callback is safe
    });
    frames(28);   // 0.4667 s
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(audio().isPlaying(id));
    frames(1);    // 0.4833 s
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], std::make_pair(id, std::string(kBoing)));
    EXPECT_FALSE(audio().isPlaying(id));
    EXPECT_TRUE(audio().isPlaying(chained));
    // Two more seconds, over four lengths of the first sound, would reveal a repeated callback.
    // The chained sound ends in that time too, but it has no callback of its own.
    frames(120);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(AudioEngineTest, NoFinishCallbackForStoppedLoopedOrEndedSounds) {
    // act is a plain function pointer, so the lambdas cannot capture; they reach the engine
    // through the static audio().
    struct Case {
        const char* name;
        void (*act)(int id);
        bool stillPlaying;
    };
    const Case cases[] = {
        {"stop", [](int id) { audio().stop(id); }, false},
        {"stopAll", [](int) { audio().stopAll(); }, false},
        {"end", [](int) { audio().end(); }, false},
        {"loop", [](int id) { audio().setLoop(id, true); }, true},
        {"pause", [](int id) { audio().pause(id); }, true},
        {"pauseAll", [](int) { audio().pauseAll(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = audio().play(kBoing);
        ASSERT_GE(id, 0);
        int calls = 0;
        audio().setFinishCallback(id, [&](int, const std::string&) { ++calls; });
        // 10 frames are about 0.17 s, so the action hits the sound in mid-play. The 600 frames
        // after it are 10 s, far beyond its 0.48 s length.
        frames(10);
        c.act(id);
        frames(600);
        EXPECT_EQ(calls, 0);
        // A paused sound still counts as playing here; isPaused() tells the two states apart.
        EXPECT_EQ(audio().isPlaying(id), c.stillPlaying);
        // Looped and paused sounds would outlive the row, and their callback refers to this row's
        // calls counter.
        audio().stopAll();
    }
}

TEST_F(AudioEngineTest, PausedTimeDoesNotCountAndResumeAllKeepsSoundsPausedOneByOne) {
    const int all = audio().play(kBoing);
    const int own = audio().play(kBoing);
    int calls = 0;
    audio().setFinishCallback(all, [&](int, const std::string&) { ++calls; });
    // Paused by itself at time 0, before pauseAll(), so resumeAll() must leave it paused.
    audio().pause(own);
    audio().update(0.3f);
    audio().pauseAll();
    audio().update(5.f);
    EXPECT_TRUE(audio().isPaused(all));
    audio().resumeAll();
    EXPECT_FALSE(audio().isPaused(all));
    EXPECT_TRUE(audio().isPaused(own));
    // The 5 s spent paused do not count: 0.3 + 0.17 = 0.47 s is just short of 0.48, and the next
    // 0.02 s brings it to 0.49.
    audio().update(0.17f);
    EXPECT_EQ(calls, 0);
    audio().update(0.02f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(audio().getCurrentTime(own), 0.f);
    // A looped sound wraps around its length and keeps playing.
    audio().setLoop(own, true);
    audio().resume(own);
    // 0.5 s from the start passes the 0.48 s length once, which leaves 0.02 s into the second
    // round.
    audio().update(0.5f);
    EXPECT_TRUE(audio().isPlaying(own));
    EXPECT_NEAR(audio().getCurrentTime(own), 0.02f, 1e-4f);
}

TEST_F(AudioEngineTest, IdsAreNeverReusedAndStaleIdsAreHarmless) {
    const int first = audio().play(kTap);
    audio().stop(first);
    const int second = audio().play(kTap);
    // end() shuts the engine down, yet the next play() works and the ids go on rising, so an id
    // kept from before cannot name a later sound.
    audio().end();
    const int third = audio().play(kTap);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    audio().stop(first);
    audio().stop(AudioEngine::kInvalidId);
    audio().setVolume(first, 0.5f);
    audio().setLoop(AudioEngine::kInvalidId, true);
    audio().setFinishCallback(first, [](int, const std::string&) { FAIL(); });
    EXPECT_FALSE(audio().isPlaying(first));
    EXPECT_TRUE(audio().isPlaying(third));
    EXPECT_EQ(audio().getPlayingCount(), 1u);
}

TEST_F(AudioEngineTest, FilesThatCannotBePlayedGiveMinusOneAndAWarning) {
    test::TemporaryDirectory dir;
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // play() opens the file.
    std::ofstream(dir.path() + "text.mp3") << "this is not MPEG audio at all\n";
    std::ofstream(dir.path() + "empty.mp3");
    const std::string cases[] = {"missing.mp3", dir.path() + "text.mp3", dir.path() + "empty.mp3", ""};
    for (const auto& file : cases) {
        SCOPED_TRACE(file);
        // A new capture for each file, so the count covers this one call.
        test::LogCapture log;
        EXPECT_EQ(audio().play(file), AudioEngine::kInvalidId);
        EXPECT_EQ(log.warnings(), 1);
    }
    EXPECT_TRUE(audio().getPlayRecords().empty());
    EXPECT_EQ(audio().getPlayingCount(), 0u);
}

TEST_F(AudioEngineTest, RecordsWhatPlayedWithItsLatestLoopAndVolume) {
    const int a = audio().play(kBoing, true, 0.5f);
    const int b = audio().play(kTap);
    audio().setLoop(b, true);
    audio().setVolume(b, 3.f);   // clamped
    audio().setVolume(a, 0.25f);
    EXPECT_TRUE(audio().isLoop(b));
    EXPECT_FLOAT_EQ(audio().getVolume(b), 1.f);
    // Records stand in order of play and show later changes: the first was started at volume 0.5
    // but reads 0.25, and the second holds the clamped 1 and not 3.
    const auto& records = audio().getPlayRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, a);
    EXPECT_EQ(records[0].file, kBoing);
    EXPECT_TRUE(records[0].loop);
    EXPECT_FLOAT_EQ(records[0].volume, 0.25f);
    EXPECT_EQ(records[1].id, b);
    EXPECT_TRUE(records[1].loop);
    EXPECT_FLOAT_EQ(records[1].volume, 1.f);
    // Packaged name and absolute path of the same file both play.
    EXPECT_GE(audio().play(std::string(PIMBORA_PACK_DIR) + "/" + kTap), 0);
}

TEST_F(AudioEngineTest, BackgroundMusicHasOneTrackAndItsOwnVolume) {
    audio().setBackgroundMusicVolume(0.2f);
    const int first = audio().playBackgroundMusic("maintheme.mp3", true);
    ASSERT_GE(first, 0);
    EXPECT_FLOAT_EQ(audio().getVolume(first), 0.2f);
    EXPECT_TRUE(audio().isLoop(first));
    // Starting a track stops the one before it, even a looped one.
    const int second = audio().playBackgroundMusic("logoSoundTrack.mp3", false);
    EXPECT_FALSE(audio().isPlaying(first));
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    // Applies to the track already playing as well as to those started later.
    audio().setBackgroundMusicVolume(0.1f);
    EXPECT_FLOAT_EQ(audio().getVolume(second), 0.1f);
    audio().pauseBackgroundMusic();
    // Unlike isPlaying(id), this is false while the track is paused.
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    audio().update(3.1f);   // the 3 s track ends by itself
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // A track that ends by itself also gives up its id, so callers must expect kInvalidId here.
    EXPECT_EQ(audio().getBackgroundMusicId(), AudioEngine::kInvalidId);
    const int third = audio().playBackgroundMusic("maintheme.mp3", true);
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isPlaying(third));
}

} // namespace
