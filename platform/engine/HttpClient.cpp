#include "HttpClient.h"

#include "Log.h"
#include "MainThreadQueue.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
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

extern "C" int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel->load() ? 1 : 0; // non-zero aborts the transfer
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
void logFailure(const HttpResponse& response) {
    logWarning("HTTP: request '" + response.getTag() + "' failed: " + response.getErrorBuffer());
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

HttpResponse HttpClient::perform(const HttpRequest& request, const HttpSettings& settings,
                                 const std::atomic<bool>* cancel) {
    HttpRequest copy = request;
    copy.callback = nullptr; // the reply must not keep what the callback captured
    HttpResponse response(std::move(copy));

    if (!isHttpUrl(request.url)) {
        response.fail(HttpFailure::UnsupportedUrl, "only http and https addresses are fetched");
        logFailure(response);
        return response;
    }
    ensureCurlInitialised();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) {
        response.fail(HttpFailure::OutOfMemory, "no transfer handle");
        logFailure(response);
        return response;
    }
    CURL* h = handle.get();
    BodySink sink;
    sink.maxBytes = settings.maxBodyBytes;

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    // Second guard behind the scheme test above, also covering any redirect a caller might enable.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L); // worker threads: timeouts must not raise signals
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caBundlePath.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, settings.caBundlePath.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, settings.transferTimeoutMs);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBodyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (!request.userAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (cancel) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, checkCancel);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    }

    std::vector<std::string> headers = request.headers;
    switch (request.method) {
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
    if (request.method != HttpRequest::Method::Get &&
        (request.method == HttpRequest::Method::Post || !request.body.empty())) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    for (const auto& header : headers) {
        curl_slist* grown = curl_slist_append(headerList.get(), header.c_str());
        if (!grown) {
            response.fail(HttpFailure::OutOfMemory, "no memory for the request headers");
            logFailure(response);
            return response;
        }
        headerList.release();
        headerList.reset(grown);
    }
    if (headerList) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());

    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.setResponseCode(status);

    if (sink.tooLarge) {
        response.fail(HttpFailure::TooLarge, "body larger than " + std::to_string(settings.maxBodyBytes) + " bytes");
    } else if (sink.outOfMemory) {
        response.fail(HttpFailure::OutOfMemory, "no memory for the body");
    } else if (code != CURLE_OK) {
        response.fail(failureFor(code), curl_easy_strerror(code));
    } else if (status < 200 || status > 299) {
        response.fail(HttpFailure::Status, "status " + std::to_string(status));
    } else {
        response.setResponseData(std::move(sink.data));
        return response;
    }
    logFailure(response);
    return response;
}

// ---- The asynchronous client ----

// State shared by the client, its worker and the replies waiting in the main-thread queue. A reply
// delivered after the client is gone finds `client` null and is dropped.
struct HttpClient::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<HttpRequest> queue;
    std::size_t unfinished = 0;    // sent but reply not yet queued
    bool stopping = false;
    std::atomic<bool> cancel{false};
    HttpSettings settings;
    HttpClient* client = nullptr;  // main thread only
};

HttpClient* HttpClient::getInstance() {
    static HttpClient* instance = new HttpClient; // never destroyed: the worker may be mid-transfer at exit
    return instance;
}

HttpClient::HttpClient() : m_shared(std::make_shared<Shared>()) {
    m_shared->client = this;
}

HttpClient::~HttpClient() {
    m_shared->client = nullptr;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->queue.clear();
    }
    m_shared->cancel = true;
    m_shared->changed.notify_all();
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
    for (;;) {
        HttpRequest request;
        HttpSettings settings;
        {
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
            if (shared->stopping) return;
            request = std::move(shared->queue.front());
            shared->queue.pop_front();
            settings = shared->settings;
        }
        HttpCallback callback = std::move(request.callback);
        auto response = std::make_shared<HttpResponse>(perform(request, settings, &shared->cancel));
        MainThreadQueue::shared().post([shared, callback = std::move(callback), response] {
            if (shared->client && callback) callback(shared->client, response.get());
        });
        {
            std::lock_guard lock(shared->mutex);
            --shared->unfinished;
        }
        shared->changed.notify_all();
    }
}

} // namespace engine
