#pragma once

// An HTTP(S) server on 127.0.0.1 with an ephemeral port, run on its own thread for the length of a
// test (cpp-httplib). Link the test target with cpp-httplib and OpenSSL.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace test {

struct X509Deleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

/// A certificate for "127.0.0.1" signed by its own key: what a client that verifies peers refuses.
struct SelfSignedCertificate {
    std::unique_ptr<X509, X509Deleter> cert;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key;

    static SelfSignedCertificate make() {
        SelfSignedCertificate made;
        made.key.reset(EVP_EC_gen("P-256"));
        made.cert.reset(X509_new());
        if (!made.key || !made.cert) throw std::runtime_error("cannot make a key");
        X509* cert = made.cert.get();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24L * 3600L);
        X509_set_pubkey(cert, made.key.get());
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        if (X509_sign(cert, made.key.get(), EVP_sha256()) == 0) throw std::runtime_error("cannot sign");
        return made;
    }
};

/// Owns a configured server and the thread listening on it; the destructor stops and joins.
/// Usage: `LoopbackHttpServer s; s.server().Get("/a", handler); s.start(); fetch(s.url("/a"));`
class LoopbackHttpServer {
public:
    LoopbackHttpServer() : m_server(std::make_unique<httplib::Server>()) { limit(); }
    explicit LoopbackHttpServer(const SelfSignedCertificate& tls)
        : m_server(std::make_unique<httplib::SSLServer>(tls.cert.get(), tls.key.get())), m_https(true) {
        limit();
    }
    ~LoopbackHttpServer() {
        m_server->stop();
        if (m_thread.joinable()) m_thread.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& server() { return *m_server; }

    /// Binds to an ephemeral loopback port and starts listening; returns once requests are taken.
    void start() {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) throw std::runtime_error("cannot bind a loopback port");
        m_thread = std::thread([this] {
            m_server->listen_after_bind();
            m_listenEnded = true;
        });
        // stop() is only heard once the accept loop runs, so wait for it (or for its failure).
        while (!m_server->is_running() && !m_listenEnded) std::this_thread::yield();
    }

    [[nodiscard]] std::string url(const std::string& path) const {
        return std::string(m_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    // Every connection is short-lived, so stop() never waits long on a client that went quiet.
    void limit() {
        m_server->set_keep_alive_max_count(1);
        m_server->set_read_timeout(std::chrono::seconds(2));
        m_server->set_write_timeout(std::chrono::seconds(2));
    }

    std::unique_ptr<httplib::Server> m_server;
    bool m_https = false;
    int m_port = 0;
    std::atomic<bool> m_listenEnded{false};
    std::thread m_thread;
};

} // namespace test
