#pragma once

#include "HttpRequest.h"

#include <string>

namespace engine {

/// Why a transfer failed; `None` for a 2xx reply.
enum class HttpFailure {
    None,
    UnsupportedUrl,  ///< not http:// or https://
    Connect,         ///< name resolution or connection refused
    Tls,             ///< certificate or handshake refused
    Timeout,         ///< past the connect or the overall deadline
    TooLarge,        ///< the body went over the size cap
    OutOfMemory,     ///< the body buffer could not grow
    Cancelled,       ///< ended by `HttpClient::cancelAll` or the caller's cancel flag
    Status,          ///< a reply arrived with a status outside 200-299
    Other,
};

/// The reply to one request. Succeeded means the transfer completed and the status is 2xx; a
/// failed reply carries no body, so error pages never reach a decoder.
class HttpResponse {
public:
    HttpResponse() = default;
    explicit HttpResponse(HttpRequest request) : m_request(std::move(request)) {}

    [[nodiscard]] bool isSucceed() const { return m_failure == HttpFailure::None; }
    [[nodiscard]] HttpFailure getFailure() const { return m_failure; }
    [[nodiscard]] long getResponseCode() const { return m_responseCode; }          ///< 0 when nothing came back
    [[nodiscard]] const std::string& getResponseData() const { return m_data; }
    [[nodiscard]] const std::string& getErrorBuffer() const { return m_errorText; } ///< empty on success
    [[nodiscard]] const HttpRequest& getHttpRequest() const { return m_request; }
    [[nodiscard]] const std::string& getTag() const { return m_request.tag; }

    // Filled in by the transfer.
    void setResponseCode(long code) { m_responseCode = code; }
    void setResponseData(std::string data) { m_data = std::move(data); }
    void fail(HttpFailure failure, std::string errorText) {
        m_failure = failure;
        m_errorText = std::move(errorText);
        m_data.clear();
    }

private:
    HttpRequest m_request;
    HttpFailure m_failure = HttpFailure::None;
    long m_responseCode = 0;
    std::string m_data;
    std::string m_errorText;
};

} // namespace engine
