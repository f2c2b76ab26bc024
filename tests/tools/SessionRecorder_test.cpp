/*
 * Drives a SessionRecorder through the shared notification centre and audio engine, then compares
 * the checksum it fills with one filled by hand in the same order. Events raised before the
 * recorder exists must leave no trace, and events after its destruction must not reach it.
 */
#include "SessionRecorder.h"

#include "AudioEngine.h"
#include "HostFixture.h"
#include "Image.h"
#include "NotificationCenter.h"

#include <string>

namespace {

class SessionRecorderTest : public test::HostFixture {};

TEST_F(SessionRecorderTest, RecordsPostsSoundsAndSampledPicturesInTheOrderTheyCame) {
    const std::string sound = "maintheme.mp3";
    runEmptyScene();
    ASSERT_GE(engine::AudioEngine::shared().play(sound), 0); // before the recorder: not part of the run
    const engine::RefPtr<engine::Image> picture = host().captureFrame();
    ASSERT_TRUE(picture);

    RunChecksum expected;
    {
        RunChecksum checksum;
        SessionRecorder recorder(checksum);
        engine::NotificationCenter::getInstance().postNotification("NOTIFY_A");
        ASSERT_GE(engine::AudioEngine::shared().play(sound, true), 0);
        recorder.afterFrame(0, picture.get());
        engine::NotificationCenter::getInstance().postNotification("NOTIFY_B");
        // A frame without a picture has no counterpart in the expected records, so it must leave
        // the checksum unchanged.
        recorder.afterFrame(1, nullptr);
        expected.addNotification("NOTIFY_A");
        expected.addSound(sound, true);
        expected.addFrame(0, *picture);
        expected.addNotification("NOTIFY_B");
        EXPECT_EQ(checksum.hex(), expected.hex());
        EXPECT_EQ(&recorder.checksum(), &checksum);
        EXPECT_TRUE(SessionRecorder::wantsPicture(7, true));
        EXPECT_FALSE(SessionRecorder::wantsPicture(7, false));
    }
    // By now the inner scope has destroyed both recorder and checksum, so a tap left registered
    // would act on dead objects.
    engine::NotificationCenter::getInstance().postNotification("after"); // the tap is gone with the recorder
}

} // namespace
