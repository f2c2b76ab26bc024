package pimbora.standin;

/** One static method per signature the native call helpers support, each recording its arguments. */
public final class Probe {
    private Probe() {}

    public static int intNone() { return Recorder.intResult("intNone"); }
    public static int intString(String a) { return Recorder.intResult("intString", a); }
    public static int intStringBool(String a, boolean b) { return Recorder.intResult("intStringBool", a, b); }
    public static int intStringInt(String a, int b) { return Recorder.intResult("intStringInt", a, b); }

    public static void voidNone() { Recorder.run("voidNone"); }
    public static void voidString(String a) { Recorder.run("voidString", a); }
    public static void voidObject(Object a) { Recorder.run("voidObject", a); }
    public static void voidStringBool(String a, boolean b) { Recorder.run("voidStringBool", a, b); }
    public static void voidStringLong(String a, long b) { Recorder.run("voidStringLong", a, b); }
    public static void voidStringInt(String a, int b) { Recorder.run("voidStringInt", a, b); }
    public static void voidStringString(String a, String b) { Recorder.run("voidStringString", a, b); }
    public static void voidInt(int a) { Recorder.run("voidInt", a); }
    public static void voidFloat(float a) { Recorder.run("voidFloat", a); }

    public static float floatNone() { return Recorder.floatResult("floatNone"); }

    public static boolean boolNone() { return Recorder.boolResult("boolNone"); }
    public static boolean boolBool(boolean a) { return Recorder.boolResult("boolBool", a); }
    public static boolean boolInt(int a) { return Recorder.boolResult("boolInt", a); }
    public static boolean boolIntBool(int a, boolean b) { return Recorder.boolResult("boolIntBool", a, b); }
    public static boolean boolString(String a) { return Recorder.boolResult("boolString", a); }
    public static boolean boolStringBool(String a, boolean b) { return Recorder.boolResult("boolStringBool", a, b); }

    public static String stringNone() { return Recorder.stringResult("stringNone"); }
    public static String stringStringString(String a, String b) { return Recorder.stringResult("stringStringString", a, b); }
}
