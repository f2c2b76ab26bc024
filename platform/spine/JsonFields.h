#pragma once

#include <json/json.h>

#include <optional>
#include <string>
#include <vector>

namespace spine {

/// Typed reads of the fields of a Spine JSON document, shared by the skeleton reader and the pack
/// builder. A field of the wrong type throws JsonFields::Malformed, which the reader catches at its
/// entry: the many nested checks of a malformed document unwind to one place, and nothing leaves
/// the reader but a null result with the reason.
class JsonFields {
public:
    struct Malformed {
        std::string why;
    };
    [[noreturn]] static void fail(std::string why) { throw Malformed{std::move(why)}; }

    /// The member, or a null value when `object` is not an object or lacks it.
    [[nodiscard]] static const Json::Value& member(const Json::Value& object, const char* key);
    [[nodiscard]] static float number(const Json::Value& object, const char* key, float fallback);
    [[nodiscard]] static int integer(const Json::Value& object, const char* key, int fallback);
    [[nodiscard]] static bool boolean(const Json::Value& object, const char* key, bool fallback);
    [[nodiscard]] static std::optional<std::string> text(const Json::Value& object, const char* key);
    [[nodiscard]] static std::vector<float> floats(const Json::Value& list, const char* what);
    /// `value` as a float; Malformed when it is not finite or beyond float's range.
    [[nodiscard]] static float toFloat(double value, const char* what);
    /// "RRGGBBAA" (or "RRGGBB" without alpha) as 0xRRGGBBAA (0x00RRGGBB).
    [[nodiscard]] static uint32_t hexColor(const std::string& hex, bool withAlpha);
};

} // namespace spine
