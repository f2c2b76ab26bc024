/*
 * Passes typed settings reads and writes straight to the engine's settings store under the
 * caller's key. Callers first obtain a store from the shared accessor, which prefers an installed
 * one and otherwise builds the platform's on first request. Getters without a default call their
 * overload that takes one, so both forms share a single lookup path.
 */
#include "VELDO_UserDefault.h"

#include "UserDefault.h"

#include <mutex>

#ifdef __ANDROID__
// Defined by the JNI layer: the store backed by the platform's encrypted preferences.
VELDO_UserDefault* createAndroidUserDefault();
#endif

namespace {

// Guards the installed pointer only, not the calls later made on the store.
std::mutex g_storeMutex;
VELDO_UserDefault* g_installed = nullptr;

VELDO_UserDefault* platformUserDefault() {
#ifdef __ANDROID__
    // A function-local static is initialised exactly once, even if several threads arrive
    // together, so this needs no mutex.
    static VELDO_UserDefault* const store = createAndroidUserDefault();
#else
    static VELDO_UserDefault* const store = new VELDO_UserDefault();
#endif
    return store;
}

// Keys are text pointers from callers; a null key reads and writes nothing rather than crash.
bool isUsableKey(const char* key) {
    return key != nullptr;
}

engine::UserDefault& engineStore() {
    return engine::UserDefault::getInstance();
}

} // namespace

VELDO_UserDefault* VELDO_UserDefault::sharedUserDefault() {
    {
        // The inner scope releases the lock before the platform store is built, so code run by
        // that creation may call back here without deadlocking on the non-recursive mutex.
        std::lock_guard lock(g_storeMutex);
        if (g_installed) return g_installed;
    }
    return platformUserDefault();
}

void VELDO_UserDefault::installUserDefault(VELDO_UserDefault* store) {
    std::lock_guard lock(g_storeMutex);
    // Pointers handed out earlier still refer to the previous store; only later lookups see the
    // change.
    g_installed = store;
}

void VELDO_UserDefault::removeEncryptedKey(const char*) {}

void VELDO_UserDefault::setEncryptedStringForKey(const char* key, const std::string& value) {
    if (isUsableKey(key)) engineStore().setStringForKey(key, value);
}
std::string VELDO_UserDefault::getEncryptedStringForKey(const char* key) {
    // This call is virtual, so a derived store that overrides the two-argument form also changes
    // what this one returns.
    return getEncryptedStringForKey(key, std::string());
}
std::string VELDO_UserDefault::getEncryptedStringForKey(const char* key, const std::string& defaultValue) {
    return isUsableKey(key) ? engineStore().getStringForKey(key, defaultValue) : defaultValue;
}

void VELDO_UserDefault::setEncryptedBoolForKey(const char* key, bool value) {
    if (isUsableKey(key)) engineStore().setBoolForKey(key, value);
}
bool VELDO_UserDefault::getEncryptedBoolForKey(const char* key) {
    return getEncryptedBoolForKey(key, false);
}
bool VELDO_UserDefault::getEncryptedBoolForKey(const char* key, bool defaultValue) {
    return isUsableKey(key) ? engineStore().getBoolForKey(key, defaultValue) : defaultValue;
}

void VELDO_UserDefault::setEncryptedIntegerForKey(const char* key, int value) {
    if (isUsableKey(key)) engineStore().setIntegerForKey(key, value);
}
int VELDO_UserDefault::getEncryptedIntegerForKey(const char* key) {
    return getEncryptedIntegerForKey(key, 0);
}
int VELDO_UserDefault::getEncryptedIntegerForKey(const char* key, int defaultValue) {
    // A null key yields the caller's default: (nullptr, 7) returns 7 without touching the engine's
    // store.
    return isUsableKey(key) ? engineStore().getIntegerForKey(key, defaultValue) : defaultValue;
}

void VELDO_UserDefault::setAppGroupStringForKey(const char*, const std::string&) {}
std::string VELDO_UserDefault::getAppGroupStringForKey(const char*, const std::string&) {
    return {};
}

void VELDO_UserDefault::flush() {
    engineStore().flush();
}
