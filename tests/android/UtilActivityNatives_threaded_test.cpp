/*
 * Checks that results delivered on another thread are handled on the main one. The worker queues
 * two results and is joined, after which nothing may have been posted; draining the queue then
 * yields both posts in call order, and an observer's noted thread id shows where they ran.
 */
#include "AndroidBridgeTest.h"

#include "JniHelpers.h"
#include "UtilActivityNatives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Notes the thread each post arrives on.
class ThreadNotingRecorder : public engine::Ref {
public:
    void onFacebookOnThread(engine::Ref*) { threads.push_back(std::this_thread::get_id()); }
    std::vector<std::thread::id> threads;
};

class UtilActivityNativesThreadTest : public AndroidBridgeTest {};

TEST_F(UtilActivityNativesThreadTest, ResultFromAnotherThreadIsDispatchedOnTheMainThread) {
    ThreadNotingRecorder observer;
    // Listens for Facebook posts only, so two results leave just one thread id.
    engine::NotificationCenter::getInstance().addObserver(&observer, &ThreadNotingRecorder::onFacebookOnThread,
                                                          "NOTIFY_Facebook");
    std::thread javaUiThread([] {
        JNIEnv* workerEnv = JniHelpers::getEnv();
        ASSERT_NE(workerEnv, nullptr);
        JniLocalRef<jstring> pack(workerEnv, JniHelpers::newJavaString(workerEnv, "toys"));
        Java_com_lunetka_utils_UtilActivity_nativeSetResponse(workerEnv, nullptr, 3, 300);
        Java_com_lunetka_utils_UtilActivity_nativeSetResponseOnDemand(workerEnv, nullptr, 7, 1, pack.get());
    });
    // After the join no other thread touches the recorder, so it can be read without a lock.
    javaUiThread.join();
    EXPECT_THAT(recorder().posts, IsEmpty()) << "dispatched on the calling thread";

    runMainThreadQueue();
    EXPECT_THAT(recorder().posts, ElementsAre("Facebook:3000", "OnDemandResources:5001"));
    EXPECT_THAT(observer.threads, ElementsAre(std::this_thread::get_id()));
    // The observer lives on the stack and must be unregistered before it goes out of scope.
    engine::NotificationCenter::getInstance().removeAllObservers(&observer);
}

} // namespace
