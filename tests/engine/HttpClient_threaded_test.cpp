#include "HttpClient.h"
#include "MainThreadQueue.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kIdleBound = 20s; // a bound on waiting for the worker, never reached when things work

engine::HttpSettings quickSettings() {
    engine::HttpSettings settings;
    settings.connectTimeoutMs = 5'000;
    settings.transferTimeoutMs = 10'000;
    return settings;
}

// A handler that holds its reply back until the test lets it go, or until a bound passes, so the
// server thread always ends by itself.
class Gate {
public:
    void hold() {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 10s, [&] { return m_open; });
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

TEST(HttpClient, DeliversRepliesOnTheMainThreadWhenTheQueueIsDrained) {
    engine::MainThreadQueue::shared().clear();
    std::mutex seenMutex;
    std::string seenContentType, seenBody;
    test::LoopbackHttpServer server;
    server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    server.server().Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(seenMutex);
        seenContentType = req.get_header_value("Content-Type");
        seenBody = req.body;
        res.set_content("<ok/>", "text/xml");
    });
    server.start();

    engine::HttpClient client;
    client.setSettings(quickSettings());
    struct Reply {
        std::string tag;
        bool succeeded;
        long status;
        std::string body;
        std::thread::id thread;
        engine::HttpClient* client;
    };
    std::vector<Reply> replies;
    auto record = [&](engine::HttpClient* from, engine::HttpResponse* response) {
        replies.push_back({response->getTag(), response->isSucceed(), response->getResponseCode(),
                           response->getResponseData(), std::this_thread::get_id(), from});
    };
    engine::HttpRequest get;
    get.url = server.url("/hello");
    get.tag = "getHello";
    get.callback = record;
    client.send(get);
    engine::HttpRequest post;
    post.method = engine::HttpRequest::Method::Post;
    post.url = server.url("/form");
    post.tag = "postForm";
    post.body = engine::HttpRequest::formEncode({{"lang", "en"}, {"x", "a&b"}});
    post.callback = record;
    client.send(post);

    ASSERT_TRUE(client.waitUntilIdle(kIdleBound));
    EXPECT_TRUE(replies.empty()) << "replies wait for the main thread";
    engine::MainThreadQueue::shared().drain();

    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].tag, "getHello");
    EXPECT_TRUE(replies[0].succeeded);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_EQ(replies[0].body, "hi");
    EXPECT_EQ(replies[1].tag, "postForm");
    EXPECT_TRUE(replies[1].succeeded);
    EXPECT_EQ(replies[1].body, "<ok/>");
    for (const auto& reply : replies) {
        EXPECT_EQ(reply.thread, std::this_thread::get_id());
        EXPECT_EQ(reply.client, &client);
    }
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(seenContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seenBody, "lang=en&x=a%26b");
}

TEST(HttpClient, ReportsFailedTransfersWithoutABody) {
    const auto tls = test::SelfSignedCertificate::make();
    test::LoopbackHttpServer plain;
    test::LoopbackHttpServer secure(tls);
    Gate stall;
    plain.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<html>not here</html>", "text/html");
    });
    plain.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(4096, 'b'), "application/octet-stream");
    });
    plain.server().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
        stall.hold();
        res.set_content("late", "text/plain");
    });
    secure.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    plain.start();
    secure.start();

    struct Row {
        std::string url;
        engine::HttpFailure failure;
        long status;
        long transferTimeoutMs;  // short only where the timeout is the point
    };
    const std::vector<Row> rows = {
        {plain.url("/missing"), engine::HttpFailure::Status, 404, 10'000},
        {plain.url("/big"), engine::HttpFailure::TooLarge, 200, 10'000},
        {plain.url("/stall"), engine::HttpFailure::Timeout, 0, 300},
        {secure.url("/hello"), engine::HttpFailure::Tls, 0, 10'000},
    };
    engine::HttpSettings settings = quickSettings();
    settings.maxBodyBytes = 1024;
    for (const auto& row : rows) {
        engine::HttpRequest request;
        request.url = row.url;
        settings.transferTimeoutMs = row.transferTimeoutMs;
        const auto response = engine::HttpClient::perform(request, settings);
        EXPECT_FALSE(response.isSucceed()) << row.url;
        EXPECT_EQ(response.getFailure(), row.failure) << row.url << ": " << response.getErrorBuffer();
        EXPECT_EQ(response.getResponseCode(), row.status) << row.url;
        EXPECT_TRUE(response.getResponseData().empty()) << row.url;
        EXPECT_FALSE(response.getErrorBuffer().empty()) << row.url;
    }
    stall.open();
}

TEST(HttpClient, DropsRepliesOfAClientThatIsGone) {
    engine::MainThreadQueue::shared().clear();
    test::LoopbackHttpServer server;
    server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    server.start();
    int calls = 0;
    {
        engine::HttpClient client;
        client.setSettings(quickSettings());
        engine::HttpRequest request;
        request.url = server.url("/hello");
        request.callback = [&](engine::HttpClient*, engine::HttpResponse*) { ++calls; };
        client.send(request);
        ASSERT_TRUE(client.waitUntilIdle(kIdleBound));
    }
    engine::MainThreadQueue::shared().drain();
    EXPECT_EQ(calls, 0);
}

} // namespace
