// The settings-store file: the decoder on the bytes as they are and on the bytes sealed with a
// right trailer (so the fuzzer gets past the checksum), the encoder's round trip, then the decoded
// file loaded by the store, every value read back as each type, and a flush read back again.
#include "FuzzSupport.h"

#include "VELDO_UserDefault.h"

#include "UserDefault.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr std::string_view kHeader = "pimbora-settings 1\n";

// The bytes followed by the trailer the writer would put after them, counting one entry a line.
std::string sealed(std::string_view body) {
    const auto lines = std::count(body.begin(), body.end(), '\n');
    const std::size_t entries = body.starts_with(kHeader) ? static_cast<std::size_t>(lines) - 1 : 0;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                            static_cast<uInt>(body.size()));
    char trailer[48];
    std::snprintf(trailer, sizeof trailer, "end %zu %08lx\n", entries, static_cast<unsigned long>(crc & 0xffffffffu));
    return std::string(body) + trailer;
}

bool decodesAndRoundTrips(const std::string& text, std::map<std::string, std::string>& values) {
    if (!engine::UserDefault::decode(text, values)) {
        fuzz::check(values.empty(), "a refused settings file left values behind");
        return false;
    }
    std::map<std::string, std::string> again;
    fuzz::check(engine::UserDefault::decode(engine::UserDefault::encode(values), again) && again == values,
                "the encoder's text does not decode to the same values");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(fuzz::textOf(data, size));
    std::map<std::string, std::string> values;
    std::string file = raw;
    if (!decodesAndRoundTrips(raw, values)) {
        file = sealed(raw);
        (void)decodesAndRoundTrips(file, values);
    }

    auto& store = engine::UserDefault::getInstance();
    (void)fuzz::writeFile(engine::UserDefault::kFileName, file);
    store.reload();
    VELDO_UserDefault* secure = VELDO_UserDefault::sharedUserDefault();
    std::size_t read = 0;
    for (const auto& [key, value] : values) {
        if (++read > 64) break;
        fuzz::check(store.getStringForKey(key) == value, "the store lost a value of its file");
        (void)store.getBoolForKey(key);
        (void)store.getIntegerForKey(key, -1);
        (void)store.getFloatForKey(key, -1.f);
        (void)store.getDoubleForKey(key, -1.0);
        if (key.find('\0') == std::string::npos) {
            (void)secure->getEncryptedIntegerForKey(key.c_str());
            (void)secure->getEncryptedBoolForKey(key.c_str());
        }
    }
    if (!values.empty()) {
        store.setIntegerForKey(values.begin()->first, 7);
        fuzz::check(store.flush(), "the store could not write its file");
        store.reload();
        fuzz::check(store.getIntegerForKey(values.begin()->first) == 7, "a flushed value did not read back");
        for (auto it = std::next(values.begin()); it != values.end(); ++it) {
            fuzz::check(store.getStringForKey(it->first) == it->second, "a flush lost a value");
        }
    }
    store.reset();
    return 0;
}
