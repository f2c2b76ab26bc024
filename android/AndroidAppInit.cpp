#include "AndroidAppInit.h"

#include "AppDelegate.h"

#include "Log.h"

#include <memory>

namespace {

std::unique_ptr<engine::Application>& delegateOwner() {
    static auto* owner = new std::unique_ptr<engine::Application>();   // lives until the process ends
    return *owner;
}

} // namespace

extern "C" JNIEXPORT void android_app_init(JNIEnv* /*env*/) {
    engine::logInfo("main: android_app_init");
    auto& owner = delegateOwner();
    owner.reset();   // one delegate at a time: the earlier one goes first
    owner = std::make_unique<AppDelegate>();
}

engine::Application* androidAppDelegate() { return delegateOwner().get(); }
