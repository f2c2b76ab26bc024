// The pimbora command: the game on the desktop host, on the placeholder asset pack.
#include "AppDelegate.h"
#include "VELDO_AdvManager.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_Network.h"
#include "VELDO_WorkerThread.h"

#include "DesktopBridge.h"
#include "Director.h"
#include "Host.h"
#include "HttpClient.h"
#include "Image.h"
#include "Log.h"
#include "Monkey.h"
#include "Random.h"
#include "Scene.h"
#include "Scheduler.h"
#include "SdlWindow.h"
#include "SessionRecorder.h"
#include "Sprite.h"
#include "UserDefault.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Goes to stdout for --help and to stderr after an unknown option or a missing value. The size,
// length and seed defaults quoted here are written out by hand, so a change in Options has to be
// repeated in this text.
constexpr const char* kUsage =
    "usage: pimbora [options]\n"
    "  --size WxH          window size in pixels (default 1280x720)\n"
    "  --seconds S         how long to run, in seconds of virtual time (default 5; with --window,\n"
    "                      until the window is closed)\n"
    "  --seed N            seed of the random source (default 1)\n"
    "  --taps FILE         scripted taps, one per line: \"time x y\" (seconds, window pixels,\n"
    "                      origin bottom-left); blank lines and lines starting with # are skipped\n"
    "  --random-taps N     N taps at random times and places, drawn from the seed\n"
    "  --monkey N          N random events drawn from the seed: taps, drags, two-finger touches,\n"
    "                      Back presses, trips to the background; the run lasts until they are sent\n"
    "  --screenshot FILE   at the end, write what the window shows to FILE (PNG; .jpg for JPEG)\n"
    "  --checksum          at the end, print one checksum of what the run drew, played and posted\n"
    "  --window            show the frames in a window at real time (needs a display): the mouse\n"
    "                      touches, Escape is the Back key, closing the window ends the run\n"
    "  --content-server URL  base URL of the content server (http or https); the device is then\n"
    "                      online, and the remote lists and pictures come from there\n"
    "  --request-timeout MS  deadline of each network request, in milliseconds of real time\n"
    "                      (default: the build's PIMBORA_HTTP_TIMEOUT_MS, or with --seconds the\n"
    "                      run's length when shorter, at least 1000); a stalled server holds a run\n"
    "                      up no longer than that\n"
    "  --data DIR          the device's writable directory: settings, cached lists, pictures\n"
    "                      (default <temporary directory>/pimbora-data)\n"
    "  --help              this text\n";

// The values here are the defaults that hold when an option is absent. An empty string or a zero
// count means the feature is off. secondsGiven is kept apart from seconds because an explicit
// "--seconds 5" differs from the default 5: it bounds a windowed run and may shorten the request
// deadline.
struct Options {
    float width = 1280.f;
    float height = 720.f;
    float seconds = 5.f;
    bool secondsGiven = false;
    unsigned seed = 1;
    std::string tapsFile;
    int randomTaps = 0;
    std::string screenshotFile;
    std::string contentServer;
    std::string dataDirectory;
    long requestTimeoutMs = 0; // 0: the build's
    int monkeyEvents = 0;
    bool checksum = false;
    bool window = false;
};

struct Tap {
    double time = 0.0;
    float x = 0.f;
    float y = 0.f;
};

// Accepts the text only when the number uses it up to the very end: "12" gives 12, while "12x",
// "12 " and an empty text give nothing. A value too large for T fails as well.
template <class T>
std::optional<T> parseNumber(const std::string& text) {
    std::istringstream in(text);
    T value{};
    if (!(in >> value) || !in.eof()) return std::nullopt;
    return value;
}

/// Returns the options, or nothing after printing why (exit code in `exitCode`).
std::optional<Options> parseArguments(int argc, char** argv, int& exitCode) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            exitCode = 0;
            return std::nullopt;
        }
        if (arg == "--checksum" || arg == "--window") {
            (arg == "--checksum" ? options.checksum : options.window) = true;
            continue;
        }
        static const char* const kValued[] = {"--size", "--seconds", "--seed", "--taps", "--random-taps", "--monkey",
                                               "--screenshot", "--content-server", "--data", "--request-timeout"};
        // The name is checked before a value is looked for, so an unknown option in last place is
        // reported as unknown, not as lacking its value.
        if (std::find(std::begin(kValued), std::end(kValued), arg) == std::end(kValued)) {
            std::fprintf(stderr, "pimbora: unknown option %s\n%s", arg.c_str(), kUsage);
            exitCode = 2;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "pimbora: %s needs a value\n%s", arg.c_str(), kUsage);
            exitCode = 2;
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, and advancing i keeps
        // the loop from reading it as an option. When an option is repeated, the last one wins.
        const std::string value = argv[++i];
        bool ok = true;
        if (arg == "--size") {
            const auto cross = value.find('x');
            const auto w = cross == std::string::npos ? std::nullopt : parseNumber<float>(value.substr(0, cross));
            const auto h = cross == std::string::npos ? std::nullopt : parseNumber<float>(value.substr(cross + 1));
            // Splits at the first x, so "640x480" gives 640 and 480, while "640x480x2" fails
            // because "480x2" is not a number. A missing x leaves both parts empty and fails here
            // too.
            ok = w && h && *w >= 1.f && *h >= 1.f && *w <= 16384.f && *h <= 16384.f;
            if (ok) {
                options.width = *w;
                options.height = *h;
            }
        } else if (arg == "--seconds") {
            const auto s = parseNumber<float>(value);
            ok = s && *s >= 0.f && *s <= 24.f * 3600.f;
            if (ok) {
                options.seconds = *s;
                options.secondsGiven = true;
            }
        } else if (arg == "--seed") {
            const auto s = parseNumber<unsigned long>(value);
            // Read into a wider type where long has 64 bits, so a seed above 32 bits is refused
            // instead of being cut down by the cast.
            ok = s && *s <= 0xffffffffUL;
            if (ok) options.seed = static_cast<unsigned>(*s);
        } else if (arg == "--taps") {
            options.tapsFile = value;
        } else if (arg == "--screenshot") {
            ok = !value.empty();
            if (ok) options.screenshotFile = value;
        } else if (arg == "--content-server") {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            ok = value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0;
            if (ok) options.contentServer = value;
        } else if (arg == "--request-timeout") {
            const auto ms = parseNumber<long>(value);
            ok = ms && *ms >= 1 && *ms <= 3600L * 1000L;
            if (ok) options.requestTimeoutMs = *ms;
        } else if (arg == "--data") {
            ok = !value.empty();
            if (ok) options.dataDirectory = value;
        } else if (arg == "--random-taps") {
            const auto n = parseNumber<int>(value);
            ok = n && *n >= 0 && *n <= 1000000;
            if (ok) options.randomTaps = *n;
        } else if (arg == "--monkey") {
            const auto n = parseNumber<int>(value);
            ok = n && *n >= 0 && *n <= 100000000;
            if (ok) options.monkeyEvents = *n;
        }
        // The one exit for any value refused above. It ends the parse at once, so a bad option is
        // never replaced by its default.
        if (!ok) {
            std::fprintf(stderr, "pimbora: bad value for %s: %s\n", arg.c_str(), value.c_str());
            exitCode = 2;
            return std::nullopt;
        }
    }
    return options;
}

/// Reads "time x y" lines; a malformed line is reported and skipped.
std::optional<std::vector<Tap>> readTaps(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "pimbora: cannot read the taps file %s\n", path.c_str());
        return std::nullopt;
    }
    std::vector<Tap> taps;
    std::string line;
    // The number advances for skipped lines as well, so a message names the line as an editor
    // counts it.
    for (int number = 1; std::getline(in, line); ++number) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        Tap tap;
        std::string rest;
        // A fourth field makes the line malformed: "1.5 640 360" is taken, "1.5 640 360 2" is not.
        // Negative times are refused because the time later becomes a frame number counted from 0.
        if (!(fields >> tap.time >> tap.x >> tap.y) || (fields >> rest) || tap.time < 0.0) {
            std::fprintf(stderr, "pimbora: %s:%d: expected \"time x y\", skipped\n", path.c_str(), number);
            continue;
        }
        taps.push_back(tap);
    }
    return taps;
}

// Draws times over the run's length in seconds, which stays at the default 5 when a window runs
// until it is closed. The taps come out unsorted; main orders them by frame. The standard leaves
// the distributions' method to the library, so a seed repeats its taps only with the same standard
// library.
std::vector<Tap> randomTaps(int count, unsigned seed, const Options& options) {
    // Their own generator, so the taps do not shift the game's random draws.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> time(0.0, options.seconds);
    std::uniform_real_distribution<float> x(0.f, options.width), y(0.f, options.height);
    std::vector<Tap> taps;
    // Braces fix the order of evaluation from left to right, so each tap draws its time, then x,
    // then y.
    for (int i = 0; i < count; ++i) taps.push_back({time(generator), x(generator), y(generator)});
    return taps;
}

/// The directory named by --data (made if missing, absolute, ending in "/"), else the shared default.
std::optional<std::string> writableDirectory(const Options& options) {
    std::error_code ec;
    if (!options.dataDirectory.empty()) {
        const std::filesystem::path dir = std::filesystem::absolute(options.dataDirectory, ec);
        // A directory that already exists is no error here, so the same one can serve run after
        // run.
        if (!ec) std::filesystem::create_directories(dir, ec);
        if (ec || !std::filesystem::is_directory(dir)) {
            std::fprintf(stderr, "pimbora: cannot use the data directory %s\n", options.dataDirectory.c_str());
            return std::nullopt;
        }
        std::string text = dir.string();
        // Callers join file names straight onto this text: "/srv/data" becomes "/srv/data/", and a
        // path that already ends in a slash is left alone.
        if (text.back() != '/') text += '/';
        return text;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec) / "pimbora-data";
    // When the system names no temporary directory, dir is only a relative path, so a fixed
    // absolute one takes its place.
    return (ec ? std::filesystem::path("/tmp/pimbora-data") : dir).string() + "/";
}

// Replies and downloads take real time while frames are virtual: before a frame, let the network
// work that is under way finish (bounded), so a run sees the same content whatever the connection speed.
void waitForRemoteContent() {
    using namespace std::chrono_literals;
    (void)engine::HttpClient::getInstance()->waitUntilIdle(90s);
    (void)VELDO_WorkerThread::waitUntilIdle(90s);
}

// The settings with a deadline of `milliseconds` for the whole request; connecting gets no longer.
engine::HttpSettings withDeadline(engine::HttpSettings settings, long milliseconds) {
    settings.transferTimeoutMs = milliseconds;
    // A shorter connect limit is kept: 10000 stays with a deadline of 15000, but drops to 3000
    // with a deadline of 3000.
    settings.connectTimeoutMs = std::min(settings.connectTimeoutMs, milliseconds);
    return settings;
}

// One deadline for the lists' requests and the workers' downloads.
void applyRequestTimeout(long milliseconds) {
    engine::HttpClient* client = engine::HttpClient::getInstance();
    // Starts from the client's current settings, so everything but the two time limits stays as it
    // was. The network object below has settings of its own and needs the same treatment.
    client->setSettings(withDeadline(client->getSettings(), milliseconds));
    VELDO_Network* network = VELDO_Network::sharedInstance();
    network->setSettings(withDeadline(network->getSettings(), milliseconds));
}

// Prints each promotion picture the game puts up (the link it shows changes with every new one).
void reportPromotionPicture(std::string& lastLink) {
    // Called after each step, it compares the stored link with the one last seen and keeps the new
    // one in the caller's variable, so a link is printed once, not on every frame.
    const std::string link = engine::UserDefault::getInstance().getStringForKey("LINK_CURRENT_ADV");
    if (link == lastLink) return;
    lastLink = link;
    std::printf("pimbora: promotion picture %s\n", link.c_str());
}

} // namespace

// Prepares the taps, directories and deadlines, then runs two nested loops: the outer one launches
// the game, the inner one steps its frames. The frame counter, the monkey and the checksum live
// outside both, so they carry on across launches. Returns 2 for bad arguments, 1 when a file, the
// data directory, the launch or the screenshot fails, and 0 otherwise, --help included.
int main(int argc, char** argv) {
    int exitCode = 0;
    const std::optional<Options> parsed = parseArguments(argc, argv, exitCode);
    if (!parsed) return exitCode;
    const Options& options = *parsed;

    std::vector<Tap> taps;
    if (!options.tapsFile.empty()) {
        auto fromFile = readTaps(options.tapsFile);
        if (!fromFile) return 1;
        taps = std::move(*fromFile);
    }
    const std::vector<Tap> drawn = randomTaps(options.randomTaps, options.seed, options);
    taps.insert(taps.end(), drawn.begin(), drawn.end());

    HostOptions hostOptions;
    hostOptions.windowSize = {options.width, options.height};
    const std::optional<std::string> dataDirectory = writableDirectory(options);
    if (!dataDirectory) return 1;
    hostOptions.writablePath = *dataDirectory;
    hostOptions.searchPaths = {std::string(PIMBORA_PACK_DIR) + "/"};
    hostOptions.connectionStatus = options.contentServer.empty() ? 0 : 1;
    if (!options.contentServer.empty()) VELDO_BuildSettings::setContentServerBaseUrl(options.contentServer);
    // An explicit deadline wins over one derived from the run's length, even when it is longer.
    if (options.requestTimeoutMs > 0) {
        applyRequestTimeout(options.requestTimeoutMs);
    } else if (options.secondsGiven) {
        // A run of a few seconds should not wait half a minute for a server that does not answer.
        const long runMs = std::max(1000L, std::lround(options.seconds * 1000.0));
        // The run's length can only shorten the deadline. With --seconds 5 it becomes 5000 ms if
        // it was longer, and --seconds 0.2 is raised to the 1000 ms minimum first.
        if (runMs < engine::HttpClient::getInstance()->getSettings().transferTimeoutMs) applyRequestTimeout(runMs);
    }
    // Each tap goes down in the frame of its time and up in the next one.
    const double dt = hostOptions.frameSeconds;
    // Several taps may share a frame, and equal keys keep their order of insertion, so taps from
    // the file come before random ones. The map points into taps, which must not grow or move from
    // here on.
    std::multimap<long, const Tap*> downs;
    // The cast drops the fraction: with frames of 1/60 s, a tap at 1.01 s falls at 60.6 and goes
    // down in frame 60. A tap whose frame the run never reaches is not sent, nor counted as
    // delivered.
    for (const Tap& tap : taps) downs.emplace(static_cast<long>(tap.time / dt), &tap);
    // Adding a half rounds to the nearest frame, so a quotient of 299.9999 gives 300 frames
    // instead of 299. With --seconds 0 the count is zero and the game is launched without a step,
    // unless the monkey has events to send.
    const long frameCount = static_cast<long>(options.seconds / dt + 0.5);
    std::unique_ptr<SdlWindow> window;
    if (options.window) {
        std::string why;
        window = SdlWindow::open(static_cast<int>(options.width), static_cast<int>(options.height), "pimbora", why);
        if (!window) std::printf("pimbora: no window: %s; running headless\n", why.c_str());
    }
    // Decided after the attempt to open: when no window came up there is nothing to close, and the
    // run keeps its fixed length.
    const bool untilClosed = window && !options.secondsGiven;
    std::optional<Monkey> monkey;
    if (options.monkeyEvents > 0) monkey.emplace(options.seed, options.monkeyEvents, options.width, options.height);
    // Declared outside the launch loop because each launch's recorder holds a reference to it and
    // adds to the same value.
    RunChecksum checksum;

    // A run is one launch of the game, unless the monkey ends it (the exit question's "yes") with
    // events left: then the game is launched again on the same data, as a child opening it again.
    std::unique_ptr<Host> host;
    long frame = 0; // counted over every launch
    bool windowOpen = true;
    // Taps pressed in the current frame, waiting for their release in the next.
    std::vector<const Tap*> up;
    int delivered = 0;
    int launches = 0;
    double seconds = 0.0;
    // An ended game stops the frames whatever else is pending. Otherwise any one reason is enough,
    // so a monkey with events left runs on past frameCount. The host is captured by reference, so
    // the test follows the newest launch, and the argument lets the loop ask about a frame ahead.
    auto goesOn = [&](long next) {
        return !host->hasEnded() && (next < frameCount || untilClosed || (monkey && !monkey->done()));
    };
    do {
        // Taken before the host is destroyed. The last host's time is added after the loop, so no
        // launch is counted twice.
        if (host) seconds += host->getElapsedSeconds();
        host.reset(); // one host at a time: the last one's engine goes before the next starts
        host = std::make_unique<Host>(hostOptions);
        // launches still holds the number of earlier launches: with seed 7 the first game gets 7
        // and the second 8, so a relaunch does not replay the same draws.
        engine::Random::seed(options.seed + static_cast<unsigned>(launches));
        // Local to the loop body, so it is destroyed, and its tap removed, before the next pass
        // replaces the host.
        std::optional<SessionRecorder> recorder; // from the launch on
        if (options.checksum) recorder.emplace(checksum);
        if (monkey) monkey->abandonEvent(); // a new process: no gesture carries over
        // These presses went to the previous host; the new one must not get releases for touches
        // it never saw begin.
        up.clear();
        // The library starts as on a device: the delegate's launch runs the splash, then the main page.
        if (!host->launch(std::make_unique<AppDelegate>())) {
            std::fputs("pimbora: the game did not launch\n", stderr);
            return 1;
        }
        // The count goes up only after a successful launch, and the message is skipped for the
        // first.
        if (launches++ > 0) std::puts("pimbora: the game ended with monkey events left; launched it again");
        // Starts from the link already in the stored settings, so one left by an earlier run or
        // launch is not reported as new.
        std::string promotionLink = engine::UserDefault::getInstance().getStringForKey("LINK_CURRENT_ADV");
        // The frame number is not reset, so taps from the list are not repeated after a relaunch.
        for (; goesOn(frame); ++frame) {
            // The break leaves only the frame loop; windowOpen keeps the outer loop from launching
            // the game again.
            if (window && !window->pumpEvents(*host)) {
                windowOpen = false;
                break;
            }
            // Releases go before this frame's presses because all these taps use finger 0: a tap
            // of frame 10 is let go in frame 11 before the tap of frame 11 goes down.
            for (const Tap* tap : up) host->touchUp(0, tap->x, tap->y);
            up.clear();
            auto [from, to] = downs.equal_range(frame);
            for (auto it = from; it != to; ++it) {
                host->touchDown(0, it->second->x, it->second->y);
                up.push_back(it->second);
                ++delivered;
            }
            if (monkey) monkey->beforeFrame(*host);
            // Runs just before the step, so replies that have arrived are there for this frame.
            // Without a content server there is no wait at all.
            if (!options.contentServer.empty()) waitForRemoteContent();
            host->step();
            reportPromotionPicture(promotionLink);
            // One drawing serves the window and the checksum.
            const bool sampled = recorder && SessionRecorder::wantsPicture(frame, !goesOn(frame + 1));
            engine::RefPtr<engine::Image> picture;
            // Without a window, only sampled frames are captured. The last frame is recognised by
            // asking goesOn about the next one after the step, so a game that ended during this
            // step still gets its final picture. With no running scene the picture stays null.
            if ((window || sampled) && host->director().getRunningScene()) picture = host->captureFrame();
            // A picture captured only for the window is withheld here, so showing a window does
            // not by itself add frames to the checksum.
            if (recorder) recorder->afterFrame(frame, sampled ? picture.get() : nullptr);
            if (window && picture) {
                window->present(*picture);
                window->waitForNextFrame(dt);
            }
        }
    } while (windowOpen && monkey && !monkey->done() && host->hasEnded());
    seconds += host->getElapsedSeconds();
    std::printf("pimbora: ran %ld frames (%.2f s) at %gx%g, %d taps\n", frame, seconds, options.width, options.height,
                delivered);
    if (monkey) {
        std::printf("pimbora: monkey sent %d of %d events: %d taps, %d drags, %d two-finger touches, %d Back presses, "
                    "%d trips to the background; %d launches\n",
                    monkey->eventsStarted(), options.monkeyEvents, monkey->count(Monkey::Kind::Tap),
                    monkey->count(Monkey::Kind::Drag), monkey->count(Monkey::Kind::TwoFingers),
                    monkey->count(Monkey::Kind::Back), monkey->count(Monkey::Kind::Background), launches);
    }
    if (options.checksum) std::printf("pimbora: checksum %s\n", checksum.hex().c_str());
    if (!options.screenshotFile.empty()) {
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::absolute(options.screenshotFile, ec);
        // The last launch's host is still alive here, so the picture shows the state the run ended
        // in. A failure turns the exit code to 1, though the summary and checksum are already
        // printed.
        if (ec || !host->saveScreenshot(target.string())) {
            std::fprintf(stderr, "pimbora: cannot write the screenshot %s\n", options.screenshotFile.c_str());
            return 1;
        }
        std::printf("pimbora: screenshot written to %s\n", target.string().c_str());
    }
    return 0;
}
