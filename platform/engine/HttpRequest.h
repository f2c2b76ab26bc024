#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class HttpClient;
class HttpResponse;

/// Called on the main thread with the client that sent the request and its reply (never null);
/// the reply lives only during the call. The client keeps the callback, and whatever it captured,
/// until the reply is delivered: a handler whose object must live that long captures a RefPtr to it.
using HttpCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

/// One HTTP request, filled in by the caller and handed to `HttpClient::send` (or `perform`).
/// Headers and bodies may carry personal data or keys: the client never logs them.
/// Usage: `HttpRequest r; r.method = HttpRequest::Method::Post; r.url = base + "getConfig_xml.php";`
///        `r.body = HttpRequest::formEncode({{"lang", "en"}}); r.tag = "getConfig"; client->send(r);`
struct HttpRequest {
    enum class Method { Get, Post, Put, Delete };

    Method method = Method::Get;
    std::string url;                   ///< http:// or https:// only; anything else fails unsent
    std::vector<std::string> headers;  ///< "Name: value" lines
    std::string body;                  ///< sent as is; a Post without a Content-Type header is a form
    std::string tag;                   ///< handed back with the reply, so one handler can tell replies apart
    std::string userAgent;             ///< empty: none sent
    HttpCallback callback;

    /// Builds an application/x-www-form-urlencoded body, every name and value percent-encoded, so
    /// that a value holding "&" or "=" cannot add fields of its own.
    [[nodiscard]] static std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);
};

} // namespace engine
