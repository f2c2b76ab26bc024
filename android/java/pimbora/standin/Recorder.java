package pimbora.standin;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * Records every call that reaches our stand-ins of the application's Java classes and hands out the
 * results a test scripted for them. Tests read and script it through JNI; every member is synchronised
 * because calls may arrive from native worker threads.
 */
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> results = new HashMap<>();
    private static final Set<String> throwing = new HashSet<>();
    private static String lastCodePoints = "";

    private Recorder() {}

    /** Forgets every recorded call and scripted result. */
    public static synchronized void reset() {
        calls.clear();
        results.clear();
        throwing.clear();
        lastCodePoints = "";
    }

    /** The method's next results: ints, floats and booleans are parsed from the text; null returns no string. */
    public static synchronized void script(String method, String value) {
        results.put(method, value);
    }

    /** Scripts a string result built here from hexadecimal code points ("1F600 41"), independent of native conversion. */
    public static synchronized void scriptCodePoints(String method, String hexCodePoints) {
        StringBuilder text = new StringBuilder();
        for (String part : hexCodePoints.trim().split("\\s+")) {
            if (!part.isEmpty()) {
                text.appendCodePoint(Integer.parseInt(part, 16));
            }
        }
        results.put(method, text.toString());
    }

    /** Makes the method throw an unchecked exception from now on. */
    public static synchronized void scriptThrow(String method) {
        throwing.add(method);
    }

    /** Every call recorded since the last take, oldest first, as "method(arg, ...)". */
    public static synchronized String[] takeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    /** The code points (upper-case hexadecimal, blank-separated) of the last string argument recorded. */
    public static synchronized String lastCodePoints() {
        return lastCodePoints;
    }

    public static synchronized String call(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) {
                line.append(", ");
            }
            line.append(describe(args[i]));
            if (args[i] instanceof String) {
                lastCodePoints = codePoints((String) args[i]);
            }
        }
        calls.add(line.append(')').toString());
        if (throwing.contains(method)) {
            throw new IllegalStateException(method + " scripted to throw");
        }
        return results.get(method);
    }

    public static void run(String method, Object... args) {
        call(method, args);
    }

    public static int intResult(String method, Object... args) {
        String value = call(method, args);
        return value == null ? 0 : Integer.parseInt(value);
    }

    public static boolean boolResult(String method, Object... args) {
        return Boolean.parseBoolean(call(method, args));
    }

    public static float floatResult(String method, Object... args) {
        String value = call(method, args);
        return value == null ? 0.0f : Float.parseFloat(value);
    }

    public static String stringResult(String method, Object... args) {
        return call(method, args);
    }

    private static String describe(Object arg) {
        if (arg == null) {
            return "null";
        }
        if (arg instanceof String) {
            return "\"" + arg + "\"";
        }
        if (arg instanceof byte[]) {
            StringBuilder hex = new StringBuilder("bytes[");
            byte[] bytes = (byte[]) arg;
            for (int i = 0; i < bytes.length; ++i) {
                hex.append(i > 0 ? " " : "").append(String.format("%02x", bytes[i] & 0xff));
            }
            return hex.append(']').toString();
        }
        if (arg instanceof List) {
            StringBuilder list = new StringBuilder("list[");
            List<?> items = (List<?>) arg;
            for (int i = 0; i < items.size(); ++i) {
                list.append(i > 0 ? ", " : "").append(describe(items.get(i)));
            }
            return list.append(']').toString();
        }
        if (arg instanceof Long) {
            return arg + "L";
        }
        return String.valueOf(arg);
    }

    private static String codePoints(String text) {
        StringBuilder hex = new StringBuilder();
        text.codePoints().forEach(cp -> hex.append(hex.length() > 0 ? " " : "").append(Integer.toHexString(cp).toUpperCase()));
        return hex.toString();
    }
}
