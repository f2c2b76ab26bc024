/*
 * Checks that a thread started in native code can call the app's classes through JniHelpers and
 * leaves the VM when it ends. The worker makes two scripted calls while live Java threads are
 * counted before, during and after it. It writes its findings into captured locals, which are read
 * only after join(), so they need no lock.
 */
#include "JavaTestVm.h"

#include "JniHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using ::testing::ElementsAre;

constexpr const char* kProbe = "pimbora/standin/Probe";

// Thread.activeCount() covers the calling thread's own group, so counts taken on two threads
// compare only while both belong to the same group.
int javaThreadsInMainGroup(JNIEnv* env) {
    JniLocalRef<jclass> thread(env, env->FindClass("java/lang/Thread"));
    const jint count = env->CallStaticIntMethod(thread.get(), env->GetStaticMethodID(thread.get(), "activeCount", "()I"));
    EXPECT_FALSE(env->ExceptionCheck());
    return count;
}

class JniHelpersThreadTest : public JavaTest {};

TEST_F(JniHelpersThreadTest, WorkerThreadFindsTheAppClassesAndIsDetachedWhenItEnds) {
    const int before = javaThreadsInMainGroup(env());
    int duringWorker = 0;
    bool systemLoaderSawClass = true;
    java().script("intString", "5");
    int result = 0;

    std::thread worker([&] {
        JNIEnv* workerEnv = JniHelpers::getEnv();
        ASSERT_NE(workerEnv, nullptr);
        // A natively attached thread's own lookup sees only system classes...
        JniLocalRef<jclass> plain(workerEnv, workerEnv->FindClass(kProbe));
        systemLoaderSawClass = plain.get() != nullptr;
        // The failed FindClass leaves an exception pending, and few JNI calls are allowed until it
        // is cleared.
        workerEnv->ExceptionClear();
        // ...so the helpers must go through the application's loader.
        JniHelpers::jniCommonVoidCall("voidString", kProbe, "from worker");
        result = JniHelpers::jniCommonIntCall("intString", kProbe, "again");
        duringWorker = javaThreadsInMainGroup(workerEnv);
    });
    worker.join();

    EXPECT_FALSE(systemLoaderSawClass);
    EXPECT_EQ(result, 5);
    EXPECT_THAT(java().takeCalls(), ElementsAre("voidString(\"from worker\")", "intString(\"again\")"));
    EXPECT_EQ(duringWorker, before + 1);
    EXPECT_EQ(javaThreadsInMainGroup(env()), before) << "the worker ended still attached";
}

} // namespace
