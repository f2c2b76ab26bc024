#pragma once

#include <string>

/// The settings store for values the platform keeps encrypted (analytics identifiers, the install
/// campaign), plus the platform's app-group preferences. This base is the plain fallback used off
/// the device: "encrypted" values are ordinary entries of the engine's settings store under the
/// same key, and the app-group preferences do not exist. The device's implementation derives from
/// it and is chosen by `sharedUserDefault()`. Main thread.
/// Usage: `VELDO_UserDefault::sharedUserDefault()->getEncryptedStringForKey(VELDO_SettingsKeys::CAMPAIGN_ID);`
class VELDO_UserDefault {
public:
    /// The process-wide store: the installed one, else the platform's, created on first use. Never destroyed.
    static VELDO_UserDefault* sharedUserDefault();
    /// Makes `store` the process-wide store; the caller keeps ownership and keeps it alive for the
    /// rest of the process. A null store drops the installed one (the platform's is used again).
    static void installUserDefault(VELDO_UserDefault* store);

    VELDO_UserDefault() = default;
    VELDO_UserDefault(const VELDO_UserDefault&) = delete;
    VELDO_UserDefault& operator=(const VELDO_UserDefault&) = delete;

    virtual void removeEncryptedKey(const char* key);                                  ///< base: nothing
    virtual void setEncryptedStringForKey(const char* key, const std::string& value);
    [[nodiscard]] virtual std::string getEncryptedStringForKey(const char* key);       ///< missing: empty
    [[nodiscard]] virtual std::string getEncryptedStringForKey(const char* key, const std::string& defaultValue);
    virtual void setEncryptedBoolForKey(const char* key, bool value);
    [[nodiscard]] virtual bool getEncryptedBoolForKey(const char* key);                ///< missing: false
    [[nodiscard]] virtual bool getEncryptedBoolForKey(const char* key, bool defaultValue);
    virtual void setEncryptedIntegerForKey(const char* key, int value);
    [[nodiscard]] virtual int getEncryptedIntegerForKey(const char* key);              ///< missing: 0
    [[nodiscard]] virtual int getEncryptedIntegerForKey(const char* key, int defaultValue);
    virtual void setAppGroupStringForKey(const char* key, const std::string& value);   ///< base: nothing
    [[nodiscard]] virtual std::string getAppGroupStringForKey(const char* key, const std::string& defaultValue);

    /// Flushes the engine's settings store (the device's encrypted store saves by itself).
    void flush();

protected:
    // Never destroyed through this class: the store lives until the process ends.
    ~VELDO_UserDefault() = default;
};
