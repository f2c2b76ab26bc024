#include "HttpClient.h"

#include "Log.h"
#include "MainThreadQueue.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace engine {
namespace {

constexpr const char* kFormContentType = "Content-Type: application/x-www-form-urlencoded";

// libcurl's process-wide set-up must happen once, before any handle, and is never undone because
// download workers may still be transferring when the process ends.
void ensureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool isHttpUrl(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

bool hasContentType(const std::vector<std::string>& headers) {
    return std::any_of(headers.begin(), headers.end(),
                       [](const std::string& h) { return startsWithNoCase(h, "content-type:"); });
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Where the write callback puts the body: a buffer grown piece by piece, up to a cap.
struct BodySink {
    std::string data;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    bool outOfMemory = false;
};

// Returning fewer bytes than offered makes libcurl stop with a write error, which is how an
// oversized body or a failed allocation ends the transfer instead of the process.
extern "C" std::size_t writeBody(char* piece, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t n = size * count;
    if (n > sink->maxBytes - std::min(sink->maxBytes, sink->data.size())) {
        sink->tooLarge = true;
        return 0;
    }
    try {
        sink->data.append(piece, n);
    } catch (const std::bad_alloc&) {
        sink->outOfMemory = true;
        return 0;
    }
    return n;
}

HttpFailure failureFor(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return HttpFailure::UnsupportedUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
        return HttpFailure::Tls;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpFailure::TooLarge;
    case CURLE_OUT_OF_MEMORY:
        return HttpFailure::OutOfMemory;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpFailure::Cancelled;
    default:
        return HttpFailure::Other;
    }
}

// The log names the request by its tag only: URLs, headers and bodies may carry personal data.
// A cancelled request is the caller's doing, not a fault.
void logFailure(const HttpResponse& response) {
    const std::string line = "HTTP: request '" + response.getTag() + "' failed: " + response.getErrorBuffer();
    if (response.getFailure() == HttpFailure::Cancelled) {
        logInfo(line);
    } else {
        logWarning(line);
    }
}

constexpr int kCancelPollMs = 50;  // how often a blocking transfer looks at its cancel flag
constexpr int kIdlePollMs = 1000;  // the client's longest wait while transfers run; send and cancel wake it at once
// How long cancelAll waits for the worker to hand the cancelled replies over: the worker does not
// wait for any server, so this bound is never reached unless the process is starved.
constexpr auto kCancelBound = std::chrono::seconds(5);

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// One transfer: its handle and what libcurl points into while it runs (the body sink, the header
// list, the request's body inside the response). Held by a unique_ptr, so it never moves.
struct Transfer {
    explicit Transfer(HttpRequest request) : response(std::move(request)) {}
    std::unique_ptr<CURL, CurlDeleter> handle;   // null when the transfer could not be set up
    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    BodySink sink;
    HttpResponse response;                        // carries the request (without its callback)
};

// Sets up the transfer of `request`. When it cannot start, `handle` is null and the response
// already carries (and has logged) the failure.
std::unique_ptr<Transfer> prepare(const HttpRequest& request, const HttpSettings& settings) {
    HttpRequest copy = request;
    copy.callback = nullptr; // the reply must not keep what the callback captured
    auto transfer = std::make_unique<Transfer>(std::move(copy));
    HttpResponse& response = transfer->response;
    const HttpRequest& sent = response.getHttpRequest();

    if (!isHttpUrl(sent.url)) {
        response.fail(HttpFailure::UnsupportedUrl, "only http and https addresses are fetched");
        logFailure(response);
        return transfer;
    }
    ensureCurlInitialised();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) {
        response.fail(HttpFailure::OutOfMemory, "no transfer handle");
        logFailure(response);
        return transfer;
    }
    CURL* h = handle.get();
    transfer->sink.maxBytes = settings.maxBodyBytes;

    curl_easy_setopt(h, CURLOPT_URL, sent.url.c_str());
    // Second guard behind the scheme test above, also covering any redirect a caller might enable.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L); // worker threads: timeouts must not raise signals
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caBundlePath.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, settings.caBundlePath.c_str());
    // Two deadlines: one for connecting, one for the whole request (a server that accepts and then
    // stalls, or trickles, fails at the second).
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, settings.transferTimeoutMs);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBodyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer->sink);
    if (!sent.userAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, sent.userAgent.c_str());

    std::vector<std::string> headers = sent.headers;
    switch (sent.method) {
    case HttpRequest::Method::Get:
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        break;
    case HttpRequest::Method::Post:
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        if (!hasContentType(headers)) headers.emplace_back(kFormContentType);
        break;
    case HttpRequest::Method::Put:
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    case HttpRequest::Method::Delete:
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    if (sent.method != HttpRequest::Method::Get && (sent.method == HttpRequest::Method::Post || !sent.body.empty())) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, sent.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.body.size()));
    }
    for (const auto& header : headers) {
        curl_slist* grown = curl_slist_append(transfer->headerList.get(), header.c_str());
        if (!grown) {
            response.fail(HttpFailure::OutOfMemory, "no memory for the request headers");
            logFailure(response);
            return transfer;
        }
        transfer->headerList.release();
        transfer->headerList.reset(grown);
    }
    if (transfer->headerList) curl_easy_setopt(h, CURLOPT_HTTPHEADER, transfer->headerList.get());
    transfer->handle = std::move(handle);
    return transfer;
}

// Fills in the reply of a transfer that libcurl ended with `code`.
void complete(Transfer& transfer, CURLcode code) {
    HttpResponse& response = transfer.response;
    long status = 0;
    curl_easy_getinfo(transfer.handle.get(), CURLINFO_RESPONSE_CODE, &status);
    response.setResponseCode(status);

    if (transfer.sink.tooLarge) {
        response.fail(HttpFailure::TooLarge, "body larger than " + std::to_string(transfer.sink.maxBytes) + " bytes");
    } else if (transfer.sink.outOfMemory) {
        response.fail(HttpFailure::OutOfMemory, "no memory for the body");
    } else if (code != CURLE_OK) {
        response.fail(failureFor(code), curl_easy_strerror(code));
    } else if (status < 200 || status > 299) {
        response.fail(HttpFailure::Status, "status " + std::to_string(status));
    } else {
        response.setResponseData(std::move(transfer.sink.data));
        return;
    }
    logFailure(response);
}

void cancel(Transfer& transfer) {
    transfer.response.fail(HttpFailure::Cancelled, "cancelled");
    logFailure(transfer.response);
}

// The result of the one transfer of `multi` once libcurl reports it done.
CURLcode resultOf(CURLM* multi) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) return message->data.result;
    }
    return CURLE_RECV_ERROR;
}

// Runs the transfer on a multi handle of its own, looking at `cancelled` between short waits, so a
// cancel ends even a transfer that receives nothing. True when it ran to its end (result in `code`).
bool performWatching(CURL* handle, const std::atomic<bool>& cancelled, CURLcode& code) {
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) {
        code = CURLE_OUT_OF_MEMORY;
        return true;
    }
    bool ended = false;
    while (!cancelled.load()) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            ended = true;
            break;
        }
        if (running == 0) {
            code = resultOf(multi.get());
            ended = true;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, kCancelPollMs, nullptr);
    }
    curl_multi_remove_handle(multi.get(), handle);
    return ended;
}

} // namespace

std::string HttpRequest::formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    ensureCurlInitialised();
    auto escape = [](const std::string& text) {
        std::string out;
        if (char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()))) {
            out = escaped;
            curl_free(escaped);
        }
        return out;
    };
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body.push_back('&');
        body += escape(name);
        body.push_back('=');
        body += escape(value);
    }
    return body;
}

long HttpSettings::buildConnectTimeoutMs() { return PIMBORA_HTTP_CONNECT_TIMEOUT_MS; }
long HttpSettings::buildTransferTimeoutMs() { return PIMBORA_HTTP_TIMEOUT_MS; }

HttpResponse HttpClient::perform(const HttpRequest& request, const HttpSettings& settings,
                                 const std::atomic<bool>* cancelled) {
    const std::unique_ptr<Transfer> transfer = prepare(request, settings);
    if (!transfer->handle) return std::move(transfer->response);
    if (!cancelled) {
        complete(*transfer, curl_easy_perform(transfer->handle.get()));
    } else if (CURLcode code = CURLE_OK; performWatching(transfer->handle.get(), *cancelled, code)) {
        complete(*transfer, code);
    } else {
        cancel(*transfer);
    }
    return std::move(transfer->response);
}

// ---- The asynchronous client ----

// State shared by the client, its worker and the replies waiting in the main-thread queue. A reply
// delivered after the client is gone finds `client` null and is dropped.
struct HttpClient::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<HttpRequest> queue;   // sent, not yet started by the worker
    std::size_t unfinished = 0;      // sent but reply not yet queued
    bool stopping = false;
    std::uint64_t cancelRound = 0;     // counted up by cancelAll
    std::uint64_t cancelledRound = 0;  // the last round whose transfers the worker has ended
    HttpSettings settings;
    HttpClient* client = nullptr;    // main thread only
    // The worker's multi handle; made with the client so that any thread may wake it.
    std::unique_ptr<CURLM, MultiDeleter> multi;

    // Queues the reply for the main thread and counts the request finished.
    void deliver(const std::shared_ptr<Shared>& self, HttpResponse response, HttpCallback callback) {
        auto reply = std::make_shared<HttpResponse>(std::move(response));
        MainThreadQueue::shared().post([self, callback = std::move(callback), reply] {
            if (self->client && callback) callback(self->client, reply.get());
        });
        {
            std::lock_guard lock(mutex);
            --unfinished;
        }
        changed.notify_all();
    }
    void wake() const {
        if (multi) curl_multi_wakeup(multi.get());
    }
};

HttpClient* HttpClient::getInstance() {
    static HttpClient* instance = new HttpClient; // never destroyed: the worker may be mid-transfer at exit
    return instance;
}

HttpClient::HttpClient() : m_shared(std::make_shared<Shared>()) {
    ensureCurlInitialised();
    m_shared->client = this;
    m_shared->multi.reset(curl_multi_init());
}

HttpClient::~HttpClient() {
    m_shared->client = nullptr;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->queue.clear();
    }
    m_shared->changed.notify_all();
    m_shared->wake();
    if (m_worker.joinable()) m_worker.join();
}

void HttpClient::send(HttpRequest request) {
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->stopping) return;
        m_shared->queue.push_back(std::move(request));
        ++m_shared->unfinished;
        if (!m_worker.joinable()) m_worker = std::thread([this] { runWorker(); });
    }
    m_shared->changed.notify_all();
    m_shared->wake();
}

void HttpClient::cancelAll() {
    std::deque<HttpRequest> waiting;
    std::uint64_t round = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        waiting.swap(m_shared->queue);
        round = ++m_shared->cancelRound;
        if (!m_worker.joinable()) m_shared->cancelledRound = round; // nothing in flight
    }
    m_shared->changed.notify_all();
    m_shared->wake();
    for (HttpRequest& request : waiting) {
        HttpCallback callback = std::move(request.callback);
        request.callback = nullptr;
        HttpResponse response(std::move(request));
        response.fail(HttpFailure::Cancelled, "cancelled");
        logFailure(response);
        m_shared->deliver(m_shared, std::move(response), std::move(callback));
    }
    std::unique_lock lock(m_shared->mutex);
    if (!m_shared->changed.wait_for(lock, kCancelBound, [&] { return m_shared->cancelledRound >= round; })) {
        logWarning("HTTP: the worker did not end the cancelled requests in time");
    }
}

void HttpClient::setSettings(const HttpSettings& settings) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->settings = settings;
}

HttpSettings HttpClient::getSettings() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->settings;
}

bool HttpClient::waitUntilIdle(std::chrono::milliseconds bound) const {
    std::unique_lock lock(m_shared->mutex);
    return m_shared->changed.wait_for(lock, bound, [&] { return m_shared->unfinished == 0; });
}

void HttpClient::runWorker() {
    // The worker holds its own reference: the queued replies, not the client, decide when the
    // shared state goes away.
    std::shared_ptr<Shared> shared = m_shared;
    CURLM* multi = shared->multi.get();
    struct Running {
        std::unique_ptr<Transfer> transfer;
        HttpCallback callback;
    };
    std::map<CURL*, Running> running;
    // A cancel made before the worker first looks is still to be handled; its requests are out of the queue.
    std::uint64_t round = 0;
    {
        std::lock_guard lock(shared->mutex);
        round = shared->cancelledRound;
    }
    for (;;) {
        std::deque<HttpRequest> starting;
        HttpSettings settings;
        bool cancelling = false;
        {
            std::unique_lock lock(shared->mutex);
            if (running.empty()) {
                shared->changed.wait(lock, [&] {
                    return shared->stopping || !shared->queue.empty() || shared->cancelRound != round;
                });
            }
            if (shared->stopping) break;
            // Everything running was started before this cancel; what is queued now was sent after it.
            cancelling = shared->cancelRound != round;
            round = shared->cancelRound;
            starting.swap(shared->queue);
            settings = shared->settings;
        }
        if (cancelling) {
            for (auto& [handle, entry] : running) {
                curl_multi_remove_handle(multi, handle);
                cancel(*entry.transfer);
                shared->deliver(shared, std::move(entry.transfer->response), std::move(entry.callback));
            }
            running.clear();
            {
                std::lock_guard lock(shared->mutex);
                shared->cancelledRound = round;
            }
            shared->changed.notify_all();
        }
        for (HttpRequest& request : starting) {
            HttpCallback callback = std::move(request.callback);
            std::unique_ptr<Transfer> transfer = prepare(request, settings);
            CURL* handle = transfer->handle.get();
            if (handle && (!multi || curl_multi_add_handle(multi, handle) != CURLM_OK)) {
                transfer->response.fail(HttpFailure::OutOfMemory, "no room for another transfer");
                logFailure(transfer->response);
                handle = nullptr;
            }
            if (!handle) {
                shared->deliver(shared, std::move(transfer->response), std::move(callback));
                continue;
            }
            running.emplace(handle, Running{std::move(transfer), std::move(callback)});
        }
        if (running.empty()) continue;

        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The message is gone once its handle leaves the multi handle: copy what it says first.
            CURL* handle = message->easy_handle;
            const CURLcode code = message->data.result;
            const auto it = running.find(handle);
            curl_multi_remove_handle(multi, handle);
            if (it == running.end()) continue;
            complete(*it->second.transfer, code);
            shared->deliver(shared, std::move(it->second.transfer->response), std::move(it->second.callback));
            running.erase(it);
        }
        // Waits for the network, a deadline of libcurl's, or a wake-up from send, cancel or the destructor.
        if (!running.empty()) curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
    }
    // Stopping: the transfers are abandoned and their replies dropped.
    for (const auto& [handle, entry] : running) curl_multi_remove_handle(multi, handle);
}

} // namespace engine
