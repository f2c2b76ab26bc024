/*
 * Keeps the delegate constructed last as the current instance, next to the API level the host
 * sets.
 */
#include "Application.h"

#include "Log.h"

namespace engine {

namespace {
Application* g_instance = nullptr;
int g_androidSdkLevel = Application::DEFAULT_ANDROID_SDK_LEVEL;
} // namespace

Application::Application() {
    if (g_instance) logWarning("APPLICATION: a second delegate replaces the first");
    g_instance = this;
}

Application::~Application() {
    // A delegate that was replaced must not clear the pointer to its successor.
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() { return g_instance; }

int Application::getAndroidSdkLevel() { return g_androidSdkLevel; }

void Application::setAndroidSdkLevel(int level) { g_androidSdkLevel = level; }

} // namespace engine
