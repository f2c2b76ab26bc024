package com.lunetka.utils;

/** The Java side's entry points into the native library: results of the platform services it runs. */
public final class UtilActivity {
    private UtilActivity() {}

    public static native void nativeSetResponse(int type, int kind);
    public static native void nativeSetResponseOnDemand(int type, int kind, String text);
    public static native void nativeSetResponseRequestFbFriends(int type, int kind, String[] list);
}
