/*
 * Checks the JNI call helpers against a real Java VM: text conversion, argument passing, results
 * and the values returned on failure. The conversion tests are plain C++ and need no VM; the
 * others run on the JavaTest fixture. There a test typically scripts the answer of a Java method,
 * calls it through a helper, and then takes the recorded calls to see what Java received. Both
 * sides matter, since a failure value such as 0 or an empty string could pass for a real answer.
 */
#include "JavaTestVm.h"

#include "JniHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using ::testing::ElementsAre;

constexpr const char* kProbe = "pimbora/standin/Probe";

// Each row is checked in both directions, so the two forms must be exact inverses for valid text.
// U+1F600 is the demanding case: four UTF-8 bytes on one side, the surrogate pair D83D DE00 on the
// other.
TEST(JniHelpersUtf, ConvertsBetweenUtf8AndUtf16) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"two-byte", "\xC3\xA9", u"\u00E9"},
        {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
        {"outside the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"mixed", "a\xF0\x9F\x98\x80\xC3\xA9", u"a\U0001F600\u00E9"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JniHelpers::utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(JniHelpers::utf16ToUtf8(c.utf16), c.utf8) << c.name;
    }
}

// Malformed input never fails the conversion; U+FFFD takes the place of what cannot be decoded,
// and valid neighbours survive. In these cases each bad UTF-8 byte yields its own replacement, so
// the expected counts equal the byte counts.
TEST(JniHelpersUtf, ReplacesMalformedInputInsteadOfPassingItOn) {
    const std::u16string r = u"\uFFFD";
    // The literal is split because "\xFFb" would be read as one longer hexadecimal escape.
    EXPECT_EQ(JniHelpers::utf8ToUtf16("a\xFF" "b"), u"a" + r + u"b");
    EXPECT_EQ(JniHelpers::utf8ToUtf16("\xF0\x9F\x98"), r + r + r);           // truncated sequence
    EXPECT_EQ(JniHelpers::utf8ToUtf16("\xC0\x80"), r + r);                   // overlong NUL (Java's own form)
    EXPECT_EQ(JniHelpers::utf8ToUtf16("\xED\xA0\x80"), r + r + r);           // an encoded surrogate
    EXPECT_EQ(JniHelpers::utf16ToUtf8(std::u16string(1, char16_t(0xD83D))), "\xEF\xBF\xBD"); // lone surrogate
}

// Adds only a suite name; the recorder reset and the check for a leftover exception come from
// JavaTest.
class JniHelpersTest : public JavaTest {};

// One row per helper signature. The C++ argument types pick the overload, so the suffixes in 12u,
// 1.5f and 5000000000L matter, and the recorded text proves that the value arrived through the
// matching Java signature. 5000000000 does not fit in 32 bits, so a narrowed argument would show.
// Results are compared as text: std::to_string prints true as "1" and 2.25 as "2.250000".
TEST_F(JniHelpersTest, EveryCallHelperReachesItsJavaMethodWithItsArguments) {
    struct Case {
        const char* method;
        const char* scripted; // result the Java method answers, or null
        std::function<std::string()> call; // the helper's result, printed
        const char* expectedCall;
        const char* expectedResult;
    };
    using H = JniHelpers;
    // Captured by reference in the table below, so it has to outlive the loop that runs the calls.
    const std::vector<std::string> list = {"a", "b"};
    const Case cases[] = {
        {"intNone", "7", [] { return std::to_string(H::jniCommonIntCall("intNone", kProbe)); }, "intNone()", "7"},
        {"intString", "8", [] { return std::to_string(H::jniCommonIntCall("intString", kProbe, "s")); },
         "intString(\"s\")", "8"},
        {"intStringBool", "9", [] { return std::to_string(H::jniCommonIntCall("intStringBool", kProbe, "s", true)); },
         "intStringBool(\"s\", true)", "9"},
        {"intStringInt", "-3", [] { return std::to_string(H::jniCommonIntCall("intStringInt", kProbe, "s", 42)); },
         "intStringInt(\"s\", 42)", "-3"},
        {"voidNone", nullptr, [] { H::jniCommonVoidCall("voidNone", kProbe); return std::string(); }, "voidNone()", ""},
        {"voidString", nullptr, [] { H::jniCommonVoidCall("voidString", kProbe, "u"); return std::string(); },
         "voidString(\"u\")", ""},
        {"voidObject", nullptr, [&list] { H::jniCommonVoidCall("voidObject", kProbe, list); return std::string(); },
         "voidObject(list[\"a\", \"b\"])", ""},
        {"voidStringBool", nullptr, [] { H::jniCommonVoidCall("voidStringBool", kProbe, "u", false); return std::string(); },
         "voidStringBool(\"u\", false)", ""},
        {"voidStringLong", nullptr, [] { H::jniCommonVoidCall("voidStringLong", kProbe, "u", 5000000000L); return std::string(); },
         "voidStringLong(\"u\", 5000000000L)", ""},
        {"voidStringInt", nullptr, [] { H::jniCommonVoidCall("voidStringInt", kProbe, "u", -1); return std::string(); },
         "voidStringInt(\"u\", -1)", ""},
        {"voidStringString", nullptr, [] { H::jniCommonVoidCall("voidStringString", kProbe, "u", "v"); return std::string(); },
         "voidStringString(\"u\", \"v\")", ""},
        {"voidInt", nullptr, [] { H::jniCommonVoidCall("voidInt", kProbe, 12u); return std::string(); }, "voidInt(12)", ""},
        {"voidFloat", nullptr, [] { H::jniCommonVoidCall("voidFloat", kProbe, 1.5f); return std::string(); },
         "voidFloat(1.5)", ""},
        {"floatNone", "2.25", [] { return std::to_string(H::jniCommonFloatCall("floatNone", kProbe)); }, "floatNone()",
         "2.250000"},
        {"boolNone", "true", [] { return std::to_string(H::jniCommonBoolCall("boolNone", kProbe)); }, "boolNone()", "1"},
        {"boolBool", "true", [] { return std::to_string(H::jniCommonBoolCall("boolBool", kProbe, false)); },
         "boolBool(false)", "1"},
        {"boolInt", "true", [] { return std::to_string(H::jniCommonBoolCall("boolInt", kProbe, 3u)); }, "boolInt(3)", "1"},
        {"boolIntBool", "true", [] { return std::to_string(H::jniCommonBoolCall("boolIntBool", kProbe, 4u, true)); },
         "boolIntBool(4, true)", "1"},
        {"boolString", "true", [] { return std::to_string(H::jniCommonBoolCall("boolString", kProbe, "k")); },
         "boolString(\"k\")", "1"},
        {"boolStringBool", "true", [] { return std::to_string(H::jniCommonBoolCall("boolStringBool", kProbe, "k", true)); },
         "boolStringBool(\"k\", true)", "1"},
        {"stringNone", "out", [] { return H::jniCommonStringCall("stringNone", kProbe); }, "stringNone()", "out"},
        {"stringStringString", "both", [] { return H::jniCommonStringCall("stringStringString", kProbe, "k", "d"); },
         "stringStringString(\"k\", \"d\")", "both"},
    };
    for (const Case& c : cases) {
        // Void rows pass null here, as they have no result to script.
        java().script(c.method, c.scripted);
        EXPECT_EQ(c.call(), c.expectedResult) << c.method;
        // Exactly one call is expected, so this also fails if a helper calls Java twice or if
        // calls from the previous row were left untaken.
        EXPECT_THAT(java().takeCalls(), ElementsAre(c.expectedCall)) << c.method;
        EXPECT_FALSE(env()->ExceptionCheck()) << c.method;
    }
}

// The scripted answers differ from the failure values: intNone would answer 7 and boolNone true,
// so a 0 or false can only come from the failure path. The pending exception is checked after each
// call, because one left behind would disturb the next JNI call and blur which helper caused it.
TEST_F(JniHelpersTest, MissingClassMissingMethodOrThrowingMethodGiveTheFailureValueAndNoPendingException) {
    java().script("intNone", "7");
    java().script("stringNone", "text");
    java().scriptThrow("boolNone");
    java().script("boolNone", "true");

    EXPECT_EQ(JniHelpers::jniCommonIntCall("intNone", "pimbora/standin/NoSuchClass"), 0);
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_EQ(JniHelpers::jniCommonIntCall("noSuchMethod", kProbe), 0);
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_EQ(JniHelpers::jniCommonStringCall("intNone", kProbe), ""); // right name, wrong signature
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_FALSE(JniHelpers::jniCommonBoolCall("boolNone", kProbe)); // throws in Java
    EXPECT_FALSE(env()->ExceptionCheck());

    // The VM is still usable: the next call goes through.
    EXPECT_EQ(JniHelpers::jniCommonIntCall("intNone", kProbe), 7);
    // The failed lookups never reached Java and left no record. The throwing boolNone did reach
    // it, so it is listed before the final intNone.
    EXPECT_THAT(java().takeCalls(), ElementsAre("boolNone()", "intNone()"));
}

// The VM pointer is shared by the whole process, so it is saved first and put back before the end.
// The checks in between use EXPECT, not ASSERT, because an early return would leave later tests
// without a VM.
TEST_F(JniHelpersTest, WithoutAVmEveryHelperFailsQuietly) {
    JavaVM* vm = JniHelpers::getJavaVM();
    JniHelpers::setJavaVM(nullptr);
    EXPECT_EQ(JniHelpers::getEnv(), nullptr);
    EXPECT_EQ(JniHelpers::jniCommonIntCall("intNone", kProbe), 0);
    EXPECT_EQ(JniHelpers::jniCommonStringCall("stringNone", kProbe), "");
    JniHelpers::jniCommonVoidCall("voidString", kProbe, "x");
    JniHelpers::setJavaVM(vm);
    // The harness keeps its own environment pointer, so it can still ask Java whether a call
    // slipped through.
    EXPECT_TRUE(java().takeCalls().empty());
}

// Each direction is checked against code points handled inside Java, so two conversion errors that
// cancel out cannot hide. Java's modified UTF-8 has no four-byte form, which makes characters such
// as U+1F600 the ones a plain JNI string call would damage.
TEST_F(JniHelpersTest, CharactersOutsideTheBasicPlaneRoundTripThroughJava) {
    // To Java: Java itself counts the code points it received.
    JniHelpers::jniCommonVoidCall("voidString", kProbe, "a\xF0\x9F\x98\x80\xC3\xA9");
    // The bytes F0 9F 98 80 must arrive as the single code point 1F600, and C3 A9 as E9.
    EXPECT_EQ(java().lastCodePoints(), "61 1F600 E9");
    // From Java: the string is built from code points inside Java.
    java().scriptCodePoints("stringNone", "1F422 20AC 41");
    // The last "A" stands in its own literal, or it would be read as part of the \xAC escape.
    EXPECT_EQ(JniHelpers::jniCommonStringCall("stringNone", kProbe), "\xF0\x9F\x90\xA2\xE2\x82\xAC" "A");
}

// Covers null in both directions: a null C string must still reach Java as a real empty string
// with the second argument unshifted, and a null Java string must become an empty std::string. A
// caller therefore cannot tell a null result from an empty one.
TEST_F(JniHelpersTest, NullTextGoesToJavaAsEmptyAndNullResultComesBackEmpty) {
    JniHelpers::jniCommonVoidCall("voidStringString", kProbe, nullptr, "v");
    EXPECT_THAT(java().takeCalls(), ElementsAre("voidStringString(\"\", \"v\")"));
    java().script("stringNone", nullptr);
    EXPECT_EQ(JniHelpers::jniCommonStringCall("stringNone", kProbe), "");
    EXPECT_EQ(JniHelpers::stringFromJava(env(), nullptr), "");
}

} // namespace
