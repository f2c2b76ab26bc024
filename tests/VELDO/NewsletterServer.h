#pragma once

// A stand-in for the newsletter service on 127.0.0.1: the member lookup, new member, tags update and
// status update of one list, each answered as scripted (code and body, or a stall released when the
// server goes), and a record of every request with the headers the app sends.

#include "LoopbackHttpServer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace test {

class NewsletterServer {
public:
    static constexpr const char* kLabel = "us6";
    static constexpr const char* kListId = "0a1b2c3d4e";

    struct Reply {
        int code = 200;
        std::string body;
        bool stall = false;   ///< no reply until the server goes (or a bound passes)
    };
    struct Request {
        std::string method;
        std::string path;       ///< after "/<label>/3.0/lists/<list>"
        std::string fields;     ///< the "fields" query parameter
        std::string contentType;
        std::string authorization;
        std::string body;
    };

    NewsletterServer() {
        const std::string prefix = std::string("/") + kLabel + "/3.0/lists/" + kListId;
        auto handler = [this, prefix](const char* kind) {
            return [this, prefix, kind](const httplib::Request& req, httplib::Response& res) {
                Reply reply;
                {
                    std::lock_guard lock(m_mutex);
                    m_requests.push_back({req.method, req.path.substr(prefix.size()), req.get_param_value("fields"),
                                          req.get_header_value("Content-Type"), req.get_header_value("Authorization"),
                                          req.body});
                    const auto scripted = m_replies.find(kind);
                    if (scripted != m_replies.end()) reply = scripted->second;
                    else reply = defaultReply(kind);
                }
                if (reply.stall) {
                    std::unique_lock lock(m_mutex);
                    m_released.wait_for(lock, std::chrono::seconds(10), [this] { return m_releasing; });
                }
                res.status = reply.code;
                res.set_content(reply.body, "application/json");
            };
        };
        m_server.server().Get(prefix + "/members/([0-9a-f]{32})", handler("lookup"));
        m_server.server().Post(prefix + "/members", handler("new"));
        m_server.server().Post(prefix + "/members/([0-9a-f]{32})/tags", handler("tags"));
        m_server.server().Put(prefix + "/members/([0-9a-f]{32})", handler("status"));
        m_server.start();
    }
    ~NewsletterServer() {
        {
            std::lock_guard lock(m_mutex);
            m_releasing = true;
        }
        m_released.notify_all();
    }
    NewsletterServer(const NewsletterServer&) = delete;
    NewsletterServer& operator=(const NewsletterServer&) = delete;

    /// The base address the app is given: the key's label goes where "{0}" stands.
    [[nodiscard]] std::string baseUrl() const { return m_server.url("/{0}"); }

    /// `kind`: "lookup", "new", "tags" or "status".
    void script(const std::string& kind, Reply reply) {
        std::lock_guard lock(m_mutex);
        m_replies[kind] = std::move(reply);
    }
    [[nodiscard]] std::vector<Request> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    /// "GET /members/<id>", "POST /members", … in arrival order.
    [[nodiscard]] std::vector<std::string> requestLines() const {
        std::vector<std::string> lines;
        for (const Request& r : requests()) lines.push_back(r.method + " " + r.path);
        return lines;
    }

private:
    static Reply defaultReply(const std::string& kind) {
        if (kind == "lookup") return {404, R"({"status":404,"title":"Resource Not Found"})"};
        if (kind == "tags") return {204, ""};
        return {200, R"({"status":"pending"})"};
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_releasing = false;
    std::map<std::string, Reply> m_replies;
    std::vector<Request> m_requests;
    LoopbackHttpServer m_server;   // last: stopped first, while the handlers' state still lives
};

} // namespace test
