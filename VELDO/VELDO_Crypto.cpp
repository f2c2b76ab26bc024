/*
 * Offers three independent, stateless helpers: a repeating-key XOR, a hexadecimal decoder and an
 * MD5 digest written as text. The first two report unusable input as nullopt, the last a failure
 * as an empty string.
 */
#include "VELDO_Crypto.h"

#include <openssl/evp.h>

std::optional<std::string> VELDO_Crypto::encryptDecrypt(const std::string& input, const std::string& key) {
    // An empty key would make the modulo below divide by zero.
    if (key.empty()) return std::nullopt;
    std::string output(input.size(), '\0');
    // The key repeats, so a two-byte key meets the third input byte with its first. Applying the
    // same key twice restores the input.
    for (std::size_t i = 0; i < input.size(); ++i) output[i] = static_cast<char>(input[i] ^ key[i % key.size()]);
    return output;
}

std::optional<std::string> VELDO_Crypto::fromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "4a" gives 4 * 16 + 10 = 74.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

std::string VELDO_Crypto::md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2u * length);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x4a is written "4a".
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 0x0Fu]);
    }
    return hex;
}
