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

/// Limits and trust settings of HTTP transfers.
struct HttpSettings {
    long connectTimeoutMs = 15'000;
    long transferTimeoutMs = 60'000;                          ///< whole transfer, connect included
    std::size_t maxBodyBytes = 16u * 1024u * 1024u;           ///< a larger body fails the transfer
    std::string caBundlePath = "/etc/ssl/certs/ca-certificates.crt"; ///< empty: libcurl's built-in default
};

/// Asynchronous HTTP client: requests run one after another on a worker thread (libcurl) and each
/// reply is delivered on the main thread when the frame drains `MainThreadQueue`. TLS peer and host
/// are always verified. Usage: `HttpClient::getInstance()->send(request);`
/// `send` and the settings are thread-safe; replies and destruction belong to the main thread.
class HttpClient {
public:
    /// The process-wide client; never destroyed.
    static HttpClient* getInstance();

    HttpClient();
    /// Stops the worker (a transfer in progress is cancelled); replies not yet delivered are dropped.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Queues the request; its callback (when set) runs on the main thread with the reply.
    void send(HttpRequest request);

    void setSettings(const HttpSettings& settings);
    [[nodiscard]] HttpSettings getSettings() const;

    /// Blocks until every request sent so far has had its reply queued for the main thread, or the
    /// bound passes; true when idle. For shut-down and tests.
    [[nodiscard]] bool waitUntilIdle(std::chrono::milliseconds bound) const;

    /// One blocking transfer on the calling thread, for worker threads. `cancel`, when given and
    /// set, ends the transfer early as `HttpFailure::Cancelled`.
    [[nodiscard]] static HttpResponse perform(const HttpRequest& request, const HttpSettings& settings,
                                              const std::atomic<bool>* cancel = nullptr);

private:
    struct Shared;
    void runWorker();

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;   // started by the first send
};

} // namespace engine
