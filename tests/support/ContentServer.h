#pragma once

// A stand-in for the maker's content server on 127.0.0.1: the five scripts (from the fixtures in
// tests/support/fixtures/content, with the server's address and the list versions filled in), the
// pictures, the spreadsheet and the analytics-id script, each with a fault mode. Records every
// request. Stalled replies are released when the server is destroyed (or after a bound).

#include "LoopbackHttpServer.h"

#include "FileUtils.h"
#include "Image.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace test {

class ContentServer {
public:
    enum class Mode {
        Ok,
        Status500,
        Stall,      ///< no reply until released (the client times out first)
        Malformed,  ///< a body that is not the document asked for
        Truncated,  ///< the first half of the body
    };
    struct Request {
        std::string method;
        std::string path;
        std::string body;
        std::string contentType;
    };

    ContentServer() {
        for (const char* script : {"getConfig_xml.php", "getAdv_xml.php", "getBanner_xml.php", "getDataStore_xml.php",
                                   "getDataStore_json.php"}) {
            m_fixtures[script] = engine::FileUtils::getInstance().getStringFromFile(
                std::string(PIMBORA_SOURCE_DIR) + "/tests/support/fixtures/content/" + script);
            m_versions[script] = "5";
            m_server.server().Post(std::string("/") + script,
                                   [this, script = std::string(script)](const httplib::Request& req, httplib::Response& res) {
                                       record(req);
                                       answer(script, fixture(script), "text/xml", res);
                                   });
        }
        m_server.server().Post("/get_amplitude_id.php", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            answer("get_amplitude_id.php", analyticsIdReply(), "text/xml", res);
        });
        m_server.server().Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            const std::string path = req.path.substr(1);
            std::string body;
            {
                std::lock_guard lock(m_mutex);
                const auto it = m_files.find(path);
                if (it == m_files.end()) {
                    res.status = 404;
                    return;
                }
                body = it->second;
            }
            answer(path, body, "application/octet-stream", res);
        });
        m_server.start();
        m_base = m_server.url("/");
    }

    ~ContentServer() { releaseStalls(); }
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    [[nodiscard]] const std::string& base() const { return m_base; }

    /// The version ("check", "checkDate") a script's list is served with (default 5).
    void setVersion(const std::string& script, const std::string& version) {
        std::lock_guard lock(m_mutex);
        m_versions[script] = version;
    }
    /// What the configuration names: the catalogue switch and the analytics-id address.
    void setConfig(bool vyra, const std::string& domainScript = "") {
        std::lock_guard lock(m_mutex);
        m_vyra = vyra;
        m_domainScript = domainScript;
    }
    /// Replaces a script's reply (the same "@BASE@", "@CHECK@" markers apply).
    void setFixture(const std::string& script, std::string text) {
        std::lock_guard lock(m_mutex);
        m_fixtures[script] = std::move(text);
    }
    void setAnalyticsIdReply(const std::string& body) {
        std::lock_guard lock(m_mutex);
        m_analyticsIdReply = body;
    }
    /// A script name, a file path ("pics/alpha.png") or "get_amplitude_id.php".
    void setMode(const std::string& what, Mode mode) {
        std::lock_guard lock(m_mutex);
        m_modes[what] = mode;
    }
    void setModeOfAll(Mode mode) {
        std::lock_guard lock(m_mutex);
        for (const auto& [script, text] : m_fixtures) m_modes[script] = mode;
    }
    void setFile(const std::string& path, std::string bytes) {
        std::lock_guard lock(m_mutex);
        m_files[path] = std::move(bytes);
    }
    /// A picture of the given width (height 2), PNG or JPEG by the extension of `path`.
    void setPicture(const std::string& path, int width) { setFile(path, encodePicture(path, width)); }

    [[nodiscard]] std::vector<Request> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    [[nodiscard]] std::vector<std::string> paths(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& r : requests()) {
            if (r.method == method) out.push_back(r.path);
        }
        return out;
    }
    void clearRequests() {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
    }

    /// The script's reply as it is served now.
    [[nodiscard]] std::string fixture(const std::string& script) const {
        std::lock_guard lock(m_mutex);
        std::string text = m_fixtures.at(script);
        replaceAll(text, "@BASE@", m_base);
        replaceAll(text, "@CHECK@", m_versions.at(script));
        replaceAll(text, "@VYRA@", m_vyra ? "1" : "0");
        replaceAll(text, "@DOMAIN@", m_domainScript);
        return text;
    }

    /// How long a stalled reply is held at most when nobody releases it (10 s unless set).
    void setStallHold(std::chrono::milliseconds hold) {
        std::lock_guard lock(m_mutex);
        m_stallHold = hold;
    }

    /// Ends every reply stalled so far (later ones stall again).
    void releaseStalls() {
        {
            std::lock_guard lock(m_mutex);
            ++m_releases;
        }
        m_stallEnded.notify_all();
    }

    static std::string encodePicture(const std::string& path, int width) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * 2 * 4), 128);
        engine::Image image;
        if (!image.initWithRawData(rgba.data(), rgba.size(), width, 2)) return {};
        const std::string extension = path.substr(path.rfind('.'));
        static std::atomic<int> counter{0};
        const std::string file = std::filesystem::temp_directory_path() /
                                 ("pimbora-picture-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(counter++) + extension);
        if (!image.saveToFile(file)) return {};
        std::string bytes = engine::FileUtils::getInstance().getStringFromFile(file);
        std::remove(file.c_str());
        return bytes;
    }

private:
    static void replaceAll(std::string& text, const std::string& from, const std::string& to) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }

    std::string analyticsIdReply() const {
        std::lock_guard lock(m_mutex);
        return m_analyticsIdReply;
    }

    void record(const httplib::Request& req) {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({req.method, req.path, req.body, req.get_header_value("Content-Type")});
    }

    void answer(const std::string& what, const std::string& body, const char* type, httplib::Response& res) {
        Mode mode = Mode::Ok;
        {
            std::lock_guard lock(m_mutex);
            if (const auto it = m_modes.find(what); it != m_modes.end()) mode = it->second;
        }
        switch (mode) {
        case Mode::Ok: res.set_content(body, type); break;
        case Mode::Status500: res.status = 500; res.set_content("<error>server</error>", "text/xml"); break;
        case Mode::Malformed: res.set_content("<html><body><p>Temporarily unavailable</body>", "text/html"); break;
        case Mode::Truncated: res.set_content(body.substr(0, body.size() / 2), type); break;
        case Mode::Stall: {
            std::unique_lock lock(m_mutex);
            const int releases = m_releases;
            m_stallEnded.wait_for(lock, m_stallHold, [&] { return m_releases != releases; });
            res.set_content(body, type);
            break;
        }
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_stallEnded;
    int m_releases = 0;
    std::chrono::milliseconds m_stallHold{10'000};
    std::map<std::string, std::string> m_fixtures;
    std::map<std::string, std::string> m_versions;
    std::map<std::string, std::string> m_files;
    std::map<std::string, Mode> m_modes;
    std::vector<Request> m_requests;
    bool m_vyra = false;
    std::string m_domainScript;
    std::string m_analyticsIdReply = "<subscription><error>0</error><user_id>issued-1</user_id></subscription>";
    std::string m_base;
    LoopbackHttpServer m_server; // last: stopped and joined before the members its handlers use
};

} // namespace test
