/*
 * Checks the parts of the sign-up code that need no network: filling a URL template from a key,
 * formatting the current time, and the XOR and hexadecimal helpers. Each test calls the static
 * functions directly and compares the returned text or empty optional. The clock is the one piece
 * of shared state replaced, so that test resets it before it ends.
 */
#include "VELDO_MailChimpProvider.h"

#include "Clock.h"
#include "VELDO_Crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MailChimpProviderUrlTest, TheKeysLabelAndTheParametersFillThePlaceholders) {
    struct Row {
        const char* urlTemplate;
        const char* key;
        std::vector<std::string> parameters;
        std::optional<std::string> expected;
    };
    // The label is what follows the key's last dash, so "abc-def-us6" gives "us6" and a key
    // without a dash is used whole. A value left without its placeholder gives no URL at all.
    const std::vector<Row> rows = {
        {"https://{0}.api.example.com/3.0/lists/{1}/members/{2}", "abc-def-us6", {"L", "M"},
         "https://us6.api.example.com/3.0/lists/L/members/M"},
        {"https://{0}.api.example.com/{1}", "wholekey", {"L"}, "https://wholekey.api.example.com/L"},
        {"https://{0}.api.example.com/{1}", "abc-", {"L"}, std::nullopt},       // empty label
        {"https://{0}.api.example.com/{1}", "", {"L"}, std::nullopt},
        {"https://{0}.api.example.com/{1}", "a-us6", {"L", "M"}, std::nullopt},  // no {2}
        {"https://api.example.com/{1}", "a-us6", {"L"}, std::nullopt},          // no {0}
    };
    for (const Row& row : rows) {
        EXPECT_EQ(VELDO_MailChimpProvider::buildUrl(row.urlTemplate, row.key, row.parameters), row.expected)
            << row.urlTemplate << " " << row.key;
    }
}

TEST(MailChimpProviderUrlTest, TheSignUpTimeIsUtcToTheSecond) {
    engine::Clock::setSecondsFunction([] { return std::int64_t{1767225599}; });   // 2025-12-31 23:59:59 UTC
    EXPECT_EQ(VELDO_MailChimpProvider::getCurrentTimeISO8601(), "2025-12-31T23:59:59Z");
    engine::Clock::reset();
}

TEST(CryptoTest, ScramblingTwiceGivesTheInputBackZeroBytesIncluded) {
    const std::string key = "k3y";
    // The explicit length keeps the bytes after the embedded zero; from the bare literal the
    // string would end after 7 characters.
    const std::string input = std::string("abc-us6\0tail", 12);
    const std::optional<std::string> scrambled = VELDO_Crypto::encryptDecrypt(input, key);
    ASSERT_TRUE(scrambled);
    EXPECT_EQ(scrambled->size(), input.size());
    EXPECT_NE(*scrambled, input);
    EXPECT_EQ(VELDO_Crypto::encryptDecrypt(*scrambled, key), input);
    // "k" ^ "k" is a zero byte: kept, not an end of text.
    EXPECT_EQ(VELDO_Crypto::encryptDecrypt("kk", key)->size(), 2u);
    EXPECT_FALSE(VELDO_Crypto::encryptDecrypt(input, ""));
}

TEST(CryptoTest, HexadecimalTextDecodesOnlyWhenWellFormed) {
    EXPECT_EQ(VELDO_Crypto::fromHex("00fFa1"), std::string("\x00\xff\xa1", 3));
    EXPECT_EQ(VELDO_Crypto::fromHex(""), std::string());
    // An odd digit count leaves half a byte.
    EXPECT_FALSE(VELDO_Crypto::fromHex("abc"));
    EXPECT_FALSE(VELDO_Crypto::fromHex("zz"));
}

} // namespace
