/*
 * Reads typed values out of a parsed JSON document and throws Malformed as soon as one has the
 * wrong type or range. The keyed readers fetch through member(), so a missing key and an explicit
 * null both give the fallback. Numbers pass through toFloat() on their way to float.
 */
#include "JsonFields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace spine {

float JsonFields::toFloat(double value, const char* what) {
    // A double beyond float's range has no float value (the conversion would be undefined).
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        fail(std::string("\"") + what + "\" holds a number out of range");
    return static_cast<float>(value);
}

const Json::Value& JsonFields::member(const Json::Value& object, const char* key) {
    // Static, so the returned reference stays valid after the call; otherwise the result points
    // into `object`, which must outlive it.
    static const Json::Value null;
    if (!object.isObject() || !object.isMember(key)) return null;
    return object[key];
}

float JsonFields::number(const Json::Value& object, const char* key, float fallback) {
    const Json::Value& v = member(object, key);
    if (v.isNull()) return fallback;
    if (!v.isNumeric()) fail(std::string("\"") + key + "\" is not a number");
    return toFloat(v.asDouble(), key);
}

int JsonFields::integer(const Json::Value& object, const char* key, int fallback) {
    const Json::Value& v = member(object, key);
    if (v.isNull()) return fallback;
    // isInt also turns down whole numbers beyond int's range, so asInt has a value it can return.
    if (!v.isInt()) fail(std::string("\"") + key + "\" is not an integer");
    return v.asInt();
}

bool JsonFields::boolean(const Json::Value& object, const char* key, bool fallback) {
    const Json::Value& v = member(object, key);
    if (v.isNull()) return fallback;
    if (!v.isBool()) fail(std::string("\"") + key + "\" is not a boolean");
    return v.asBool();
}

std::optional<std::string> JsonFields::text(const Json::Value& object, const char* key) {
    const Json::Value& v = member(object, key);
    if (v.isNull()) return std::nullopt;
    if (!v.isString()) fail(std::string("\"") + key + "\" is not a string");
    return v.asString();
}

std::vector<float> JsonFields::floats(const Json::Value& list, const char* what) {
    // A list has no fallback: callers must deal with an absent one first.
    if (!list.isArray()) fail(std::string("\"") + what + "\" is not a list");
    std::vector<float> out;
    out.reserve(list.size());
    for (const Json::Value& v : list) {
        if (!v.isNumeric()) fail(std::string("\"") + what + "\" holds a non-number");
        out.push_back(toFloat(v.asDouble(), what));
    }
    return out;
}

uint32_t JsonFields::hexColor(const std::string& hex, bool withAlpha) {
    std::size_t digits = withAlpha ? 8 : 6;
    if (hex.size() != digits ||
        !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        fail("bad colour \"" + hex + "\"");
    // The check above leaves only hex digits, at most eight, so stoul cannot throw and the value
    // fits 32 bits: "ff8000" gives 0x00ff8000.
    return static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
}

} // namespace spine
