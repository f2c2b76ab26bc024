/*
 * Runs the HTTP client against loopback servers and checks how requests end: answered, failed,
 * cancelled or dropped. A request sent through a client runs in the background and its reply is
 * put on the shared main thread queue, where the callback waits until the test drains it. Tests
 * that send therefore clear the queue first, since it outlives each test, then send, wait for
 * idle, drain and look at the results. The blocking perform returns its response directly and
 * needs none of this. Stalled servers are made with a gate that handlers wait on.
 */
#include "HttpClient.h"
#include "MainThreadQueue.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kIdleBound = 20s; // a bound on waiting for the worker, never reached when things work
constexpr auto kHold = 30s;      // the longest a stalled handler holds its reply
constexpr auto kPrompt = 3s;     // generous for "did not wait for the stall": the hold and deadlines are longer

// Limits for requests expected to succeed. Both lie below kIdleBound's 20 s, so a transfer that
// hangs fails by itself before the wait for it gives up.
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
        // The predicate sends a spurious wake-up back to waiting and lets a caller straight
        // through when the gate is already open. The result is dropped because the handler replies
        // in either case.
        m_changed.wait_for(lock, kHold, [&] { return m_open; });
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        // Wakes every waiter, as several requests may be held at once, and does so after the lock
        // is released so that they can take it.
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex. It never goes back to false, so requests that arrive after open() are
    // not held.
    bool m_open = false;
};

TEST(HttpClient, DeliversRepliesOnTheMainThreadWhenTheQueueIsDrained) {
    // Replies left by an earlier test would otherwise run in this test's drain.
    engine::MainThreadQueue::shared().clear();
    // The form handler writes these on a server thread and the test reads them on its own.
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
    // Routes are registered before the start, so the table does not change while requests are
    // served.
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
    // Needs no lock as long as callbacks run inside drain() on this thread, which the thread check
    // below confirms.
    std::vector<Reply> replies;
    // Copies the fields out during the callback, so the response pointer is not kept beyond it.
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

    // Idle means that the transfers have ended and their replies are queued, not that callbacks
    // have run; the next check depends on that difference.
    ASSERT_TRUE(client.waitUntilIdle(kIdleBound));
    EXPECT_TRUE(replies.empty()) << "replies wait for the main thread";
    engine::MainThreadQueue::shared().drain();

    ASSERT_EQ(replies.size(), 2u);
    // The two ran at once: their replies come in the order they ended.
    std::sort(replies.begin(), replies.end(), [](const Reply& a, const Reply& b) { return a.tag < b.tag; });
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
    // The test sets no header itself: the client supplies this type for the posted body.
    EXPECT_EQ(seenContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seenBody, "lang=en&x=a%26b");
}

TEST(HttpClient, ReportsFailedTransfersWithoutABody) {
    // No authority vouches for this certificate, so the handshake must fail before any status
    // arrives, which is why that row expects 0.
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

    // One row for each kind of failure. A status of 0 means no response header arrived; an
    // oversized body still reports 200, because the header came before the limit was passed.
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
    // The 4096 bytes of "/big" exceed this, while the short 404 page fits, so that row fails for
    // its status and not its size.
    settings.maxBodyBytes = 1024;
    for (const auto& row : rows) {
        engine::HttpRequest request;
        request.url = row.url;
        // Set again for each row, so the 300 ms of the stalled one does not carry over to the
        // next.
        settings.transferTimeoutMs = row.transferTimeoutMs;
        const auto response = engine::HttpClient::perform(request, settings);
        EXPECT_FALSE(response.isSucceed()) << row.url;
        EXPECT_EQ(response.getFailure(), row.failure) << row.url << ": " << response.getErrorBuffer();
        EXPECT_EQ(response.getResponseCode(), row.status) << row.url;
        // The 404 page was sent by the server, yet its text is not handed on as data.
        EXPECT_TRUE(response.getResponseData().empty()) << row.url;
        EXPECT_FALSE(response.getErrorBuffer().empty()) << row.url;
    }
    // Releases the held handler, so that shutting down the server does not have to wait out the
    // rest of the hold.
    stall.open();
}

TEST(HttpClient, DropsRepliesOfAClientThatIsGone) {
    engine::MainThreadQueue::shared().clear();
    test::LoopbackHttpServer server;
    server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    server.start();
    int calls = 0;
    {
        // The client dies after its reply is queued and before the drain, the moment when a
        // callback would be handed a pointer to a destroyed client.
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

// A loopback server whose "/stall" holds every request until the server goes (or the hold
// passes) and whose "/hello" answers at once; it counts the requests that reached "/stall".
class StallingServer {
public:
    StallingServer() {
        m_server.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the hold, so a waiting test sees the request while it is still
            // stalled.
            ++m_stalled;
            m_gate.hold();
            res.set_content("late", "text/plain");
        });
        m_server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hi", "text/plain");
        });
        m_server.start();
    }
    ~StallingServer() { m_gate.open(); } // before the server stops and joins its handlers
    // The stall handler captures this, so a copy would leave its handler pointing at the original.
    StallingServer(const StallingServer&) = delete;
    StallingServer& operator=(const StallingServer&) = delete;

    [[nodiscard]] std::string url(const std::string& path) const { return m_server.url(path); }
    /// Waits (bounded) until `count` requests have reached "/stall".
    [[nodiscard]] bool waitForStalled(int count) const {
        const auto until = std::chrono::steady_clock::now() + kIdleBound;
        // The count never goes down, so callers pass a running total over the server's life, not
        // the number held at present.
        while (m_stalled < count) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

private:
    Gate m_gate;
    std::atomic<int> m_stalled{0};
    test::LoopbackHttpServer m_server; // last: stopped and joined first
};

struct Reply {
    std::string tag;
    engine::HttpFailure failure;
};

// The callback keeps the bare pointer, so the vector must outlive the drain that runs it. With
// null the request has no callback, which suits perform, whose response is returned.
engine::HttpRequest get(const std::string& url, const std::string& tag, std::vector<Reply>* replies) {
    engine::HttpRequest request;
    request.url = url;
    request.tag = tag;
    if (replies) {
        request.callback = [replies](engine::HttpClient*, engine::HttpResponse* response) {
            replies->push_back({response->getTag(), response->getFailure()});
        };
    }
    return request;
}

std::chrono::steady_clock::duration since(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start;
}

// Requests run at once: three stalled ones, sent first, hold back neither the replies sent after
// them nor each other, and each fails at its own deadline as a time-out.
TEST(HttpClient, StalledRequestsHoldBackOnlyThemselvesAndFailAtTheirDeadline) {
    engine::MainThreadQueue::shared().clear();
    StallingServer server;
    engine::HttpClient client;
    engine::HttpSettings settings = quickSettings();
    // Long enough for the quick requests to finish first, and well under kIdleBound so that the
    // stalled ones time out within the wait.
    settings.transferTimeoutMs = 1'500;
    client.setSettings(settings);
    std::vector<Reply> replies;
    for (const char* tag : {"stall1", "stall2", "stall3"}) client.send(get(server.url("/stall"), tag, &replies));
    for (const char* tag : {"quick1", "quick2"}) client.send(get(server.url("/hello"), tag, &replies));

    ASSERT_TRUE(client.waitUntilIdle(kIdleBound));
    engine::MainThreadQueue::shared().drain();
    ASSERT_EQ(replies.size(), 5u);
    // Replies stand in the order they ended, so the quick pair must fill the first two places.
    // Each group is sorted by itself because order within it is open; sorting all five together
    // would hide a quick reply that came after a stalled one.
    std::sort(replies.begin(), replies.begin() + 2, [](const Reply& a, const Reply& b) { return a.tag < b.tag; });
    std::sort(replies.begin() + 2, replies.end(), [](const Reply& a, const Reply& b) { return a.tag < b.tag; });
    const std::vector<std::pair<std::string, engine::HttpFailure>> expected = {
        {"quick1", engine::HttpFailure::None},    {"quick2", engine::HttpFailure::None},
        {"stall1", engine::HttpFailure::Timeout}, {"stall2", engine::HttpFailure::Timeout},
        {"stall3", engine::HttpFailure::Timeout},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(replies[i].tag, expected[i].first) << i;
        EXPECT_EQ(replies[i].failure, expected[i].second) << i;
    }
}

// Leaving does not wait for a stalled server: cancelAll ends what is in flight at once (as
// Cancelled, through the usual reply) and later requests run normally; destroying a client with a
// stalled request, or cancelling a blocking transfer, returns at once too.
TEST(HttpClient, CancelAndDestructionEndStalledRequestsAtOnce) {
    engine::MainThreadQueue::shared().clear();
    StallingServer server;
    engine::HttpSettings slow = quickSettings();
    // Far beyond both kPrompt and kHold, so a time-out cannot pass for a prompt cancel.
    slow.transferTimeoutMs = 60'000;
    std::vector<Reply> replies;
    engine::HttpClient client;
    client.setSettings(slow);
    client.send(get(server.url("/stall"), "stall1", &replies));
    client.send(get(server.url("/stall"), "stall2", &replies));
    // Both requests must have reached the handler, so that the cancel hits transfers in flight and
    // not ones still to begin.
    ASSERT_TRUE(server.waitForStalled(2));

    auto start = std::chrono::steady_clock::now();
    client.cancelAll();
    EXPECT_LT(since(start), kPrompt);
    // A zero wait only looks at the present state, so no reply can slip in late and make this
    // pass.
    EXPECT_TRUE(client.waitUntilIdle(0ms)) << "the cancelled replies are queued when cancelAll returns";
    client.send(get(server.url("/hello"), "after", &replies));
    ASSERT_TRUE(client.waitUntilIdle(kIdleBound));
    engine::MainThreadQueue::shared().drain();
    ASSERT_EQ(replies.size(), 3u);
    // Only the cancelled pair is sorted. "after" was sent once they were queued, so it must come
    // last without help.
    std::sort(replies.begin(), replies.begin() + 2, [](const Reply& a, const Reply& b) { return a.tag < b.tag; });
    EXPECT_EQ(replies[0].tag, "stall1");
    EXPECT_EQ(replies[0].failure, engine::HttpFailure::Cancelled);
    EXPECT_EQ(replies[1].tag, "stall2");
    EXPECT_EQ(replies[1].failure, engine::HttpFailure::Cancelled);
    EXPECT_EQ(replies[2].tag, "after");
    EXPECT_EQ(replies[2].failure, engine::HttpFailure::None);

    // Emptied so that anything found here at the end can only come from the destroyed client.
    replies.clear();
    {
        engine::HttpClient doomed;
        doomed.setSettings(slow);
        doomed.send(get(server.url("/stall"), "doomed", &replies));
        // Two stalled requests were counted earlier, so the third is this one.
        ASSERT_TRUE(server.waitForStalled(3));
        // Taken as the last statement of the scope, so the time measured is that of the
        // destructor.
        start = std::chrono::steady_clock::now();
    }
    EXPECT_LT(since(start), kPrompt);

    // perform blocks this thread, so another has to raise the flag, and does so only once the
    // fourth request is held by the server.
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        if (server.waitForStalled(4)) cancel = true;
    });
    start = std::chrono::steady_clock::now();
    const engine::HttpResponse blocking =
        engine::HttpClient::perform(get(server.url("/stall"), "blocking", nullptr), slow, &cancel);
    canceller.join();
    // Covers the request's way to the server, the cancel and the join together, and must still
    // stay under 3 s.
    EXPECT_LT(since(start), kPrompt);
    EXPECT_EQ(blocking.getFailure(), engine::HttpFailure::Cancelled);
    EXPECT_TRUE(blocking.getResponseData().empty());

    engine::MainThreadQueue::shared().drain();
    EXPECT_TRUE(replies.empty()) << "a destroyed client's replies are dropped";
}

} // namespace
