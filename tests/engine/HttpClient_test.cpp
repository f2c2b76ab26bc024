/*
 * Checks what the HTTP client does without a server: form encoding, and refusing an address by its
 * scheme before any transfer.
 */
#include "HttpClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HttpRequest, FormEncodeEscapesEveryNameAndValue) {
    EXPECT_EQ(engine::HttpRequest::formEncode({{"lang", "en"}, {"appId", "com.example.app"}, {"platform", "android"}}),
              "lang=en&appId=com.example.app&platform=android");
    // A value holding "&" or "=" stays one value.
    EXPECT_EQ(engine::HttpRequest::formEncode({{"country", "IT&admin=1"}, {"a b", "x=y"}}),
              "country=IT%26admin%3D1&a%20b=x%3Dy");
    // No fields give an empty string, without a stray "&" or "=".
    EXPECT_EQ(engine::HttpRequest::formEncode({}), "");
}

TEST(HttpClient, PerformRefusesAddressesOtherThanHttpAndHttps) {
    // "httpx" begins with "http", so a bare prefix test would let it through; the empty and
    // scheme-less entries have no scheme to match at all.
    const std::vector<std::string> urls = {"", "ftp://127.0.0.1/file", "file:///etc/passwd", "gopher://127.0.0.1/",
                                           "127.0.0.1/no-scheme", "httpx://127.0.0.1/"};
    for (const auto& url : urls) {
        engine::HttpRequest request;
        request.url = url;
        request.tag = "refused";
        const auto response = engine::HttpClient::perform(request, engine::HttpSettings{});
        EXPECT_FALSE(response.isSucceed()) << url;
        EXPECT_EQ(response.getFailure(), engine::HttpFailure::UnsupportedUrl) << url;
        // A refused request still carries its tag, so a caller can tell which one failed.
        EXPECT_EQ(response.getTag(), "refused");
        EXPECT_TRUE(response.getResponseData().empty());
    }
}

} // namespace
