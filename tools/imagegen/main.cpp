// imagegen: writes the placeholder pack's button pictures as PNG files.
//
//   imagegen <list> <output directory>
//
// Each list line is "<file> <width> <height> <red> <green> <blue>" or, for numbered variants,
// the same with a file name holding "%d" and a field "<first>-<last>". A line may end with
// "plain <alpha>": a flat rectangle of the colour at that opacity (backdrops). Blank lines and lines
// starting with '#' are skipped. Otherwise a picture is a rounded rectangle of the colour with a darker
// border; its corners are fully transparent, as real button art has.
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    int red = 0, green = 0, blue = 0;
    bool plain = false;
    int alpha = 255;
};

bool writePicture(const std::string& path, const Picture& p) {
    const int radius = std::max(1, std::min(p.width, p.height) / 5);
    const int border = std::max(1, std::min(p.width, p.height) / 25);
    std::vector<uint8_t> rgba(static_cast<std::size_t>(p.width) * p.height * 4, 0);
    if (p.plain) {
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = static_cast<uint8_t>(p.red);
            rgba[i + 1] = static_cast<uint8_t>(p.green);
            rgba[i + 2] = static_cast<uint8_t>(p.blue);
            rgba[i + 3] = static_cast<uint8_t>(p.alpha);
        }
        engine::Image image;
        return image.initWithRawData(rgba.data(), rgba.size(), p.width, p.height) && image.saveToFile(path);
    }
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Distance outside the rectangle shrunk by the radius: > radius means a cut corner.
            const float dx = std::max({0.f, radius - (x + 0.5f), (x + 0.5f) - (p.width - radius)});
            const float dy = std::max({0.f, radius - (y + 0.5f), (y + 0.5f) - (p.height - radius)});
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > static_cast<float>(radius)) continue;
            const bool edge = d > static_cast<float>(radius - border) || x < border || y < border ||
                              x >= p.width - border || y >= p.height - border;
            const float shade = edge ? 0.6f : 1.f;
            uint8_t* px = rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
            px[0] = static_cast<uint8_t>(p.red * shade);
            px[1] = static_cast<uint8_t>(p.green * shade);
            px[2] = static_cast<uint8_t>(p.blue * shade);
            px[3] = 255;
        }
    }
    engine::Image image;
    return image.initWithRawData(rgba.data(), rgba.size(), p.width, p.height) && image.saveToFile(path);
}

std::string expand(const std::string& pattern, int number) {
    const auto at = pattern.find("%d");
    return pattern.substr(0, at) + std::to_string(number) + pattern.substr(at + 2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: imagegen <list> <output directory>\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::cerr << "imagegen: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string outDir = std::string(argv[2]) + "/";
    std::string line;
    int lineNumber = 0;
    int failures = 0;
    while (std::getline(list, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        Picture picture;
        std::string range;
        fields >> file >> picture.width >> picture.height >> picture.red >> picture.green >> picture.blue;
        const bool sizesOk = fields && picture.width > 0 && picture.height > 0 && picture.width <= 4096 &&
                             picture.height <= 4096 && std::min({picture.red, picture.green, picture.blue}) >= 0 &&
                             std::max({picture.red, picture.green, picture.blue}) <= 255;
        int first = 0;
        int last = 0;
        const bool numbered = file.find("%d") != std::string::npos;
        const bool rangeOk = !numbered || ((fields >> range) && std::sscanf(range.c_str(), "%d-%d", &first, &last) == 2);
        std::string style;
        bool styleOk = true;
        if (fields >> style) {
            styleOk = style == "plain" && static_cast<bool>(fields >> picture.alpha) && picture.alpha >= 0 &&
                      picture.alpha <= 255;
            picture.plain = true;
        }
        // One folder level is allowed ("storevyra/farm_round.png", as packaged catalogues name them).
        const std::size_t slash = file.find('/');
        const bool pathOk = file.find("..") == std::string::npos &&
                            (slash == std::string::npos || (slash > 0 && file.find('/', slash + 1) == std::string::npos));
        if (!sizesOk || !rangeOk || !styleOk || !pathOk) {
            std::cerr << "imagegen: " << argv[1] << ":" << lineNumber << ": cannot read '" << line << "'\n";
            ++failures;
            continue;
        }
        std::vector<std::string> names;
        if (numbered) {
            for (int n = first; n <= last; ++n) names.push_back(expand(file, n));
        } else {
            names.push_back(file);
        }
        if (slash != std::string::npos) {
            std::error_code error;
            std::filesystem::create_directories(outDir + file.substr(0, slash), error);
        }
        for (const std::string& name : names) {
            if (!writePicture(outDir + name, picture)) {
                std::cerr << "imagegen: cannot write " << outDir + name << "\n";
                ++failures;
            }
        }
    }
    return failures > 0 ? 1 : 0;
}
