#include "AndroidAppInit.h"

#include "Application.h"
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
    if (!pimbora_create_application_delegate) {
        engine::logError("main: the game is not linked in; no application delegate");
        return;
    }
    owner.reset(pimbora_create_application_delegate());
}

engine::Application* androidAppDelegate() { return delegateOwner().get(); }
