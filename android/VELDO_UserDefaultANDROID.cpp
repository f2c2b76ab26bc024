/*
 * Adapts the settings-store interface to two Android back ends. Encrypted getters and setters hold
 * no state and pass straight to the native preference helpers, so a null key is not filtered here.
 * App-group values travel through the shared bridge instead, with a second write to the engine's
 * store, and these two methods do check the key first.
 */
#include "VELDO_UserDefaultANDROID.h"

#include "NativeUtilsUserDefault.h"

#include "VELDO_Bridge.h"

#include "UserDefault.h"

/// The store `sharedUserDefault()` creates on a device.
VELDO_UserDefault* createAndroidUserDefault() {
    return new VELDO_UserDefaultANDROID();
}

void VELDO_UserDefaultANDROID::removeEncryptedKey(const char* key) {
    NativeUtilsUserDefault::removeEncryptedKey(key);
}

void VELDO_UserDefaultANDROID::setEncryptedStringForKey(const char* key, const std::string& value) {
    NativeUtilsUserDefault::setEncryptedStringForKey(key, value);
}

std::string VELDO_UserDefaultANDROID::getEncryptedStringForKey(const char* key) {
    // Goes through the two-argument overload, so an absent key reads as an empty string.
    return getEncryptedStringForKey(key, std::string());
}

std::string VELDO_UserDefaultANDROID::getEncryptedStringForKey(const char* key, const std::string& defaultValue) {
    return NativeUtilsUserDefault::getEncryptedStringForKey(key, defaultValue);
}

void VELDO_UserDefaultANDROID::setEncryptedBoolForKey(const char* key, bool value) {
    NativeUtilsUserDefault::setEncryptedBoolForKey(key, value);
}

bool VELDO_UserDefaultANDROID::getEncryptedBoolForKey(const char* key) {
    return getEncryptedBoolForKey(key, false);
}

bool VELDO_UserDefaultANDROID::getEncryptedBoolForKey(const char* key, bool defaultValue) {
    return NativeUtilsUserDefault::getEncryptedBoolForKey(key, defaultValue);
}

void VELDO_UserDefaultANDROID::setEncryptedIntegerForKey(const char* key, int value) {
    NativeUtilsUserDefault::setEncryptedIntegerForKey(key, value);
}

int VELDO_UserDefaultANDROID::getEncryptedIntegerForKey(const char* key) {
    // Calls the helper directly with 0, unlike the string and bool getters, which go through their
    // own overload.
    return NativeUtilsUserDefault::getEncryptedIntegerForKey(key, 0);
}

int VELDO_UserDefaultANDROID::getEncryptedIntegerForKey(const char* key, int defaultValue) {
    return NativeUtilsUserDefault::getEncryptedIntegerForKey(key, defaultValue);
}

void VELDO_UserDefaultANDROID::setAppGroupStringForKey(const char* key, const std::string& value) {
    if (!key) {
        return;
    }
    // The bridge takes a C string, so a value with an embedded NUL arrives cut there, while the
    // engine store below receives the whole string.
    VELDO_Bridge::sharedBridge()->setAppGroupPref(key, value.c_str());
    auto& store = engine::UserDefault::getInstance();
    store.setStringForKey(key, value);
    store.flush();
}

std::string VELDO_UserDefaultANDROID::getAppGroupStringForKey(const char* key, const std::string& defaultValue) {
    if (!key) {
        // A null key yields an empty string, not `defaultValue`: (null, "x") returns "".
        return {};
    }
    return VELDO_Bridge::sharedBridge()->getAppGroupPref(key, defaultValue.c_str());
}
