package pimbora.standin;

/** Loads the native library from a class of the application's class loader, as the app's activity does. */
public final class Boot {
    private Boot() {}

    public static void load(String libraryPath) {
        System.load(libraryPath);
    }
}
