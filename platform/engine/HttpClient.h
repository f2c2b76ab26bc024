#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace engine {

/// Limits and trust settings of HTTP transfers. The deadlines default to the build's
/// (PIMBORA_HTTP_CONNECT_TIMEOUT_MS, PIMBORA_HTTP_TIMEOUT_MS); a transfer past either fails as
/// `HttpFailure::Timeout`.
struct HttpSettings {
    [[nodiscard]] static long buildConnectTimeoutMs();   ///< PIMBORA_HTTP_CONNECT_TIMEOUT_MS
    [[nodiscard]] static long buildTransferTimeoutMs();  ///< PIMBORA_HTTP_TIMEOUT_MS

    long connectTimeoutMs = buildConnectTimeoutMs();   ///< name resolution, connection and TLS handshake
    long transferTimeoutMs = buildTransferTimeoutMs(); ///< the whole request, connect included: its deadline
    std::size_t maxBodyBytes = 16u * 1024u * 1024u;    ///< a larger body fails the transfer
    std::string caBundlePath = "/etc/ssl/certs/ca-certificates.crt"; ///< empty: libcurl's built-in default
};

/// Asynchronous HTTP client: every request sent runs at once, alongside the others, on the client's
/// worker thread (one libcurl multi handle), and each reply is delivered on the main thread when the
/// frame drains `MainThreadQueue`, one at a time, in the order the transfers end (a stalled server
/// holds back only its own requests, each until its deadline). TLS peer and host are always verified.
/// Usage: `HttpClient::getInstance()->send(request);`
/// `send`, `cancelAll` and the settings are thread-safe; replies and destruction belong to the main thread.
class HttpClient {
public:
    /// The process-wide client; never destroyed.
    static HttpClient* getInstance();

    HttpClient();
    /// Stops the worker at once (transfers in progress are abandoned); replies not yet delivered are dropped.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts the request; its callback (when set) runs on the main thread with the reply.
    void send(HttpRequest request);

    /// Ends every request sent so far at once, as `HttpFailure::Cancelled`; their replies are queued
    /// like any other. Requests sent afterwards run normally. Returns once those replies are queued
    /// (it waits only for the worker, never for a server). For leaving the process or the host's run.
    void cancelAll();

    void setSettings(const HttpSettings& settings);
    [[nodiscard]] HttpSettings getSettings() const;

    /// Blocks until every request sent so far has had its reply queued for the main thread, or the
    /// bound passes; true when idle. For shut-down and tests.
    [[nodiscard]] bool waitUntilIdle(std::chrono::milliseconds bound) const;

    /// One blocking transfer on the calling thread, for worker threads. `cancel`, when given, is
    /// watched while the transfer runs: once set, the transfer ends within about 50 ms as
    /// `HttpFailure::Cancelled`.
    [[nodiscard]] static HttpResponse perform(const HttpRequest& request, const HttpSettings& settings,
                                              const std::atomic<bool>* cancel = nullptr);

private:
    struct Shared;
    void runWorker();

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;   // started by the first send
};

} // namespace engine
