#include "EngineReset.h"

#include "Application.h"
#include "Clock.h"
#include "Director.h"
#include "Random.h"
#include "Ref.h"

#include <vector>

namespace engine {

namespace {
std::vector<std::function<void()>>& hooks() {
    static auto* list = new std::vector<std::function<void()>>; // never destroyed, like the singletons
    return *list;
}
} // namespace

void resetEngineState() {
    Director::getInstance()->reset();
    Random::reset();
    Clock::reset();
    Application::setAndroidSdkLevel(Application::DEFAULT_ANDROID_SDK_LEVEL);
    // Hooks may add hooks (a facility first used from another's reset): iterate by index.
    for (std::size_t i = 0; i < hooks().size(); ++i) {
        std::function<void()> hook = hooks()[i];
        if (hook) hook();
    }
    for (int round = 0; round < 8 && AutoreleasePool::shared().size() > 0; ++round) AutoreleasePool::shared().drain();
}

void addResetHook(std::function<void()> hook) {
    if (hook) hooks().push_back(std::move(hook));
}

} // namespace engine
