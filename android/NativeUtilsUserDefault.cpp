/*
 * Passes reads and writes of a key-value store to static Java methods, one JniStaticCall per
 * operation. Each method looks its Java counterpart up again, so no state is shared between calls.
 * Methods that take a key go on only when it is not null and the Java method was found. A getter
 * hands its default to Java and replaces a call without a result by an empty value.
 */
#include "NativeUtilsUserDefault.h"

#include "JavaClassNames.h"
#include "JniStaticCall.h"

void NativeUtilsUserDefault::setEncryptedStringForKey(const char* key, const std::string& value) {
    JniStaticCall call(CLASS_NAME_USER_DEFAULT, "setEncryptedStringForKey", "(Ljava/lang/String;Ljava/lang/String;)V");
    // A null key has to be stopped here, because call.string() would turn it into an empty string
    // and Java would store the value under that key.
    if (key && call.isValid()) {
        call.callVoid({call.string(key), call.string(value.c_str())});
    }
}

std::string NativeUtilsUserDefault::getEncryptedStringForKey(const char* key, const std::string& defaultValue) {
    JniStaticCall call(CLASS_NAME_USER_DEFAULT, "getEncryptedStringForKey",
                       "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    if (!key || !call.isValid()) {
        return {};
    }
    // The default reaches only the Java method, which decides when to use it. The empty text here
    // covers a throwing method, a null result and an argument that could not be made.
    return call.callString({call.string(key), call.string(defaultValue.c_str())}).value_or("");
}

void NativeUtilsUserDefault::setEncryptedIntegerForKey(const char* key, int value) {
    JniStaticCall call(CLASS_NAME_USER_DEFAULT, "setEncryptedIntegerForKey", "(Ljava/lang/String;I)V");
    if (key && call.isValid()) {
        call.callVoid({call.string(key), JniStaticCall::integer(value)});
    }
}

int NativeUtilsUserDefault::getEncryptedIntegerForKey(const char* key, int defaultValue) {
    JniStaticCall call(CLASS_NAME_USER_DEFAULT, "getEncryptedIntegerForKey", "(Ljava/lang/String;I)I");
    if (!key || !call.isValid()) {
        return 0;
    }
    // With a default of 7, a Java method that throws gives 0 here, not 7.
    return call.callInt({call.string(key), JniStaticCall::integer(defaultValue)}).value_or(0);
}

void NativeUtilsUserDefault::setEncryptedBoolForKey(const char* key, bool value) {
    JniStaticCall call(CLASS_NAME_USER_DEFAULT, "setEncryptedBoolForKey", "(Ljava/lang/String;Z)V");
    if (key && call.isValid()) {
        call.callVoid({call.string(key), JniStaticCall::boolean(value)});
    }
}

bool NativeUtilsUserDefault::getEncryptedBoolForKey(const char* key, bool defaultValue) {
    JniStaticCall call(CLASS_NAME_USER_DEFAULT, "getEncryptedBoolForKey", "(Ljava/lang/String;Z)Z");
    if (!key || !call.isValid()) {
        return false;
    }
    // A false result can be the stored value or a failed call; the caller cannot tell which.
    return call.callBool({call.string(key), JniStaticCall::boolean(defaultValue)}).value_or(false);
}

void NativeUtilsUserDefault::removeEncryptedKey(const char* key) {
    JniStaticCall call(CLASS_NAME_USER_DEFAULT, "removeEncryptedKey", "(Ljava/lang/String;)V");
    if (key && call.isValid()) {
        call.callVoid({call.string(key)});
    }
}

void NativeUtilsUserDefault::flush() {
    JniStaticCall call(CLASS_NAME_USER_DEFAULT, "flush", "()V");
    // With no arguments to make, the check inside callVoid() is enough: it does nothing when the
    // method was not found.
    call.callVoid();
}
