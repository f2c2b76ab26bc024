package com.lunetka.utils;

import pimbora.standin.Recorder;

/** Stand-in for the application's social-network helpers: records calls, answers scripted values. */
public final class NativeUtilsSocial {
    private NativeUtilsSocial() {}

    public static void startLoginWithFacebook() { Recorder.call("startLoginWithFacebook"); }
    public static boolean isValidFacebookSession() { return Boolean.parseBoolean(Recorder.call("isValidFacebookSession")); }
    public static void logoutFacebook() { Recorder.call("logoutFacebook"); }
    public static void fillFBUserInfo() { Recorder.call("fillFBUserInfo"); }
    public static void startLoadFacebookFriends() { Recorder.call("startLoadFacebookFriends"); }
    public static void startPostPhotoWithFacebook(byte[] pixels, int width, int height) { Recorder.call("startPostPhotoWithFacebook", pixels, width, height); }
    public static boolean facebookAppExist() { return Boolean.parseBoolean(Recorder.call("facebookAppExist")); }
    public static boolean isTwitterEnabled() { return Boolean.parseBoolean(Recorder.call("isTwitterEnabled")); }
    public static void startPostPhotoWithTwitter(byte[] pixels, int width, int height, String text) { Recorder.call("startPostPhotoWithTwitter", pixels, width, height, text); }
    public static String getFacebookId() { return Recorder.call("getFacebookId"); }
    public static String getFacebookName() { return Recorder.call("getFacebookName"); }
}
