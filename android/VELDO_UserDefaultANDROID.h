#pragma once

#include "VELDO_UserDefault.h"

/// The settings store on Android: encrypted values go to the application's encrypted preferences
/// (through `NativeUtilsUserDefault`), app-group values to the platform's shared preferences through
/// the bridge. Created by `sharedUserDefault()` on a device; never destroyed. Main thread.
class VELDO_UserDefaultANDROID : public VELDO_UserDefault {
public:
    void removeEncryptedKey(const char* key) override;
    void setEncryptedStringForKey(const char* key, const std::string& value) override;
    [[nodiscard]] std::string getEncryptedStringForKey(const char* key) override;
    [[nodiscard]] std::string getEncryptedStringForKey(const char* key, const std::string& defaultValue) override;
    void setEncryptedBoolForKey(const char* key, bool value) override;
    [[nodiscard]] bool getEncryptedBoolForKey(const char* key) override;
    [[nodiscard]] bool getEncryptedBoolForKey(const char* key, bool defaultValue) override;
    void setEncryptedIntegerForKey(const char* key, int value) override;
    [[nodiscard]] int getEncryptedIntegerForKey(const char* key) override;
    [[nodiscard]] int getEncryptedIntegerForKey(const char* key, int defaultValue) override;
    /// Writes the app-group preference and keeps a copy in the engine store (flushed).
    void setAppGroupStringForKey(const char* key, const std::string& value) override;
    /// Reads the app-group preference only; the engine-store copy is not consulted.
    [[nodiscard]] std::string getAppGroupStringForKey(const char* key, const std::string& defaultValue) override;
};
