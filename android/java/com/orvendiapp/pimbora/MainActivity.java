package com.orvendiapp.pimbora;

import pimbora.standin.Recorder;

/** Stand-in for the game's activity: the native video and the overlay image. Records calls only. */
public final class MainActivity {
    private MainActivity() {}

    public static void startTrailerFullscreen() { Recorder.call("startTrailerFullscreen"); }
    public static void stopVideo() { Recorder.call("stopVideo"); }
    public static void addImageOnMainView(String image, int id, float x, float y, float width, float height) { Recorder.call("addImageOnMainView", image, id, x, y, width, height); }
    public static void removeImageFromMainView(int id) { Recorder.call("removeImageFromMainView", id); }
}
