package com.lunetka.utils;

import java.util.HashMap;
import java.util.Map;
import pimbora.standin.Recorder;

/**
 * Stand-in for the application's encrypted preferences. Values live in memory (how the real helper
 * encrypts them is its own business); getters return the caller's default for a key never written.
 */
public final class NativeUtilsUserDefault {
    private static final Map<String, Object> values = new HashMap<>();

    private NativeUtilsUserDefault() {}

    /** Forgets every stored value (tests start from an empty store). */
    public static synchronized void clear() { values.clear(); }

    public static synchronized void setEncryptedStringForKey(String key, String value) {
        Recorder.call("setEncryptedStringForKey", key, value);
        values.put(key, value);
    }

    public static synchronized String getEncryptedStringForKey(String key, String defaultValue) {
        Recorder.call("getEncryptedStringForKey", key, defaultValue);
        Object value = values.get(key);
        return value instanceof String ? (String) value : defaultValue;
    }

    public static synchronized void setEncryptedIntegerForKey(String key, int value) {
        Recorder.call("setEncryptedIntegerForKey", key, value);
        values.put(key, value);
    }

    public static synchronized int getEncryptedIntegerForKey(String key, int defaultValue) {
        Recorder.call("getEncryptedIntegerForKey", key, defaultValue);
        Object value = values.get(key);
        return value instanceof Integer ? (Integer) value : defaultValue;
    }

    public static synchronized void setEncryptedBoolForKey(String key, boolean value) {
        Recorder.call("setEncryptedBoolForKey", key, value);
        values.put(key, value);
    }

    public static synchronized boolean getEncryptedBoolForKey(String key, boolean defaultValue) {
        Recorder.call("getEncryptedBoolForKey", key, defaultValue);
        Object value = values.get(key);
        return value instanceof Boolean ? (Boolean) value : defaultValue;
    }

    public static synchronized void removeEncryptedKey(String key) {
        Recorder.call("removeEncryptedKey", key);
        values.remove(key);
    }

    public static void flush() { Recorder.call("flush"); }
}
