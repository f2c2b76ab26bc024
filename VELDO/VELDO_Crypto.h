#pragma once

#include <optional>
#include <string>

/// Small byte helpers of the newsletter sign-up.
class VELDO_Crypto {
public:
    /// Each byte of `input` combined by exclusive-or with key byte (i modulo the key's length); the
    /// same call undoes it. Lengths are explicit, so a zero byte in the input or the result is kept.
    /// None for an empty key. This only hides a value from a casual look: it protects nothing.
    [[nodiscard]] static std::optional<std::string> encryptDecrypt(const std::string& input, const std::string& key);

    /// Bytes from hexadecimal text (either case, even length); none for anything else.
    [[nodiscard]] static std::optional<std::string> fromHex(const std::string& hex);

    /// The MD5 digest of `text` as 32 lower-case hexadecimal digits (OpenSSL).
    [[nodiscard]] static std::string md5Hex(const std::string& text);
};
