#pragma once

#include <string>

/// Static calls into the application's encrypted preferences (the Java class of the same name). When
/// the Java side cannot be reached, a setter does nothing and a getter answers empty text, false or 0,
/// whatever default was passed; a Java getter that returns no string also gives empty text. A null
/// key is refused the same way. Any thread (it is attached to the VM as needed).
class NativeUtilsUserDefault {
public:
    NativeUtilsUserDefault() = delete;

    static void setEncryptedStringForKey(const char* key, const std::string& value);
    [[nodiscard]] static std::string getEncryptedStringForKey(const char* key, const std::string& defaultValue);
    static void setEncryptedIntegerForKey(const char* key, int value);
    [[nodiscard]] static int getEncryptedIntegerForKey(const char* key, int defaultValue);
    static void setEncryptedBoolForKey(const char* key, bool value);
    [[nodiscard]] static bool getEncryptedBoolForKey(const char* key, bool defaultValue);
    static void removeEncryptedKey(const char* key);
    /// The Java store saves by itself; nothing in the game calls this.
    static void flush();
};
