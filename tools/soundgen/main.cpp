// soundgen: writes the placeholder pack's sounds as valid, silent MP3 files of known length.
//
//   soundgen <list> <output directory>
//
// Each list line is "<file> <seconds>" or, for numbered variants, "<file with %d> <seconds> <first>-<last>".
// Blank lines and lines starting with '#' are skipped. A file is MPEG-1 Layer III, 48 kHz mono, 32 kbit/s:
// frames of 1152 samples (exactly 24 ms) and 96 bytes, with zeroed side information, so decoders give
// silence. The length is the seconds rounded to whole frames (at least one).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSamplesPerFrame = 1152;
constexpr int kSampleRate = 48000;
constexpr std::size_t kFrameBytes = 144 * 32000 / kSampleRate; // 96: no padding slot at this rate
// Sync, MPEG-1, Layer III, no CRC | 32 kbit/s, 48 kHz, no padding | mono.
constexpr unsigned char kHeader[4] = {0xFF, 0xFB, 0x14, 0xC0};

bool writeSound(const std::filesystem::path& path, double seconds) {
    long frames = std::lround(seconds * kSampleRate / kSamplesPerFrame);
    if (frames < 1) frames = 1;
    std::vector<unsigned char> frame(kFrameBytes, 0);
    std::copy(std::begin(kHeader), std::end(kHeader), frame.begin());
    std::vector<unsigned char> bytes;
    bytes.reserve(frame.size() * static_cast<std::size_t>(frames));
    for (long i = 0; i < frames; ++i) bytes.insert(bytes.end(), frame.begin(), frame.end());
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string expand(const std::string& pattern, int number) {
    auto at = pattern.find("%d");
    return pattern.substr(0, at) + std::to_string(number) + pattern.substr(at + 2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: soundgen <list> <output directory>\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::cerr << "soundgen: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::filesystem::path outDir = argv[2];
    std::string line;
    int lineNumber = 0;
    int written = 0;
    while (std::getline(list, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        double seconds = 0.0;
        std::string range;
        if (!(fields >> name >> seconds) || seconds <= 0.0 || name.find("..") != std::string::npos ||
            name.front() == '/') {
            std::cerr << "soundgen: " << argv[1] << ":" << lineNumber << ": expected \"<file> <seconds>\"\n";
            return 1;
        }
        std::vector<std::string> names;
        if (fields >> range) {
            int first = 0;
            int last = -1;
            char dash = 0;
            std::istringstream bounds(range);
            if (name.find("%d") == std::string::npos || !(bounds >> first >> dash >> last) || dash != '-' ||
                last < first) {
                std::cerr << "soundgen: " << argv[1] << ":" << lineNumber << ": bad range \"" << range << "\"\n";
                return 1;
            }
            for (int n = first; n <= last; ++n) names.push_back(expand(name, n));
        } else {
            names.push_back(name);
        }
        for (const auto& file : names) {
            if (!writeSound(outDir / file, seconds)) {
                std::cerr << "soundgen: cannot write " << (outDir / file).string() << "\n";
                return 1;
            }
            ++written;
        }
    }
    std::cout << "soundgen: " << written << " sounds\n";
    return 0;
}
