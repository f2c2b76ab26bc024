/*
 * Runs whole sign-ups against a scripted test server and compares the requests it received and the
 * result codes posted. subscribe() first looks the member up, and the reply decides whether a
 * creation, a status change, a tag update or no further request follows. Replies are handled on
 * the main thread, so a test calls subscribe(), then settle(), and only then reads the server and
 * the recorder. In these tests 6002 marks a new or renewed sign-up, 6000 an address already
 * subscribed or pending, and 6001 a failure.
 */
#include "VELDO_MailChimpProvider.h"

#include "HostFixture.h"
#include "HttpClient.h"
#include "NewsletterServer.h"
#include "NotificationCenter.h"
#include "VELDO_Crypto.h"
#include "VELDO_NotifyResponse.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef-us6";
constexpr const char* kAddress = "Parent.Name@Example.com";

// The codes posted on "NOTIFY_ResponseMessage".
class CodeRecorder : public engine::Ref {
public:
    // Notifications arrive as a plain Ref; the cast drops an object of another type instead of
    // misreading it.
    void onResponse(engine::Ref* object) {
        if (auto* response = dynamic_cast<VELDO_NotifyResponse*>(object)) codes.push_back(response->getResponse());
    }
    std::vector<int> codes;
};

// A parse error is recorded as a test failure but does not stop the caller, which still gets a
// value to compare.
Json::Value parse(const std::string& text) {
    Json::Value value;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

class MailChimpProviderTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        runEmptyScene();
        // The client is shared by the tests, so its settings are kept here before the change and
        // put back in TearDown.
        m_saved = engine::HttpClient::getInstance()->getSettings();
        engine::HttpSettings quick = m_saved;
        quick.transferTimeoutMs = 1'500;   // a stalled reply fails soon
        engine::HttpClient::getInstance()->setSettings(quick);
        engine::NotificationCenter::getInstance().addObserver(&m_recorder, &CodeRecorder::onResponse,
                                                              "NOTIFY_ResponseMessage");
        m_provider = makeProvider(kKey);
    }
    void TearDown() override {
        // Waits for open requests and runs one more frame while the recorder is still registered;
        // only then are the observer and the short timeout removed.
        EXPECT_TRUE(engine::HttpClient::getInstance()->waitUntilIdle(20s));
        step();
        engine::NotificationCenter::getInstance().removeAllObservers(&m_recorder);
        engine::HttpClient::getInstance()->setSettings(m_saved);
        HostFixture::TearDown();
    }
    // Only the key varies: the server and list stay the fixture's, so a refused sign-up can be
    // checked against m_server's request list.
    engine::RefPtr<VELDO_MailChimpProvider> makeProvider(const std::string& key) {
        return VELDO_MailChimpProvider::create({m_server.baseUrl(), key, test::NewsletterServer::kListId});
    }
    // Replies run on the main thread: frames until every request sent so far (follow-ups too) is answered.
    void settle() {
        // Each round waits for the replies and runs a frame that handles them; handling one may
        // send the next request, which the next round waits for. The longest chain here is lookup,
        // status and tags, three requests, so six rounds leave room.
        for (int round = 0; round < 6; ++round) {
            ASSERT_TRUE(engine::HttpClient::getInstance()->waitUntilIdle(20s));
            step();
        }
    }
    static std::string memberPath(const std::string& address) {
        return "/members/" + VELDO_MailChimpProvider::subscriberId(address);
    }

    test::NewsletterServer m_server;
    CodeRecorder m_recorder;
    engine::RefPtr<VELDO_MailChimpProvider> m_provider;
    engine::HttpSettings m_saved;
};

// One sign-up per row: the lookup's reply (and a follow-up's), the requests sent and the codes posted.
TEST_F(MailChimpProviderTest, EachMemberRecordLeadsToItsRequestsAndOneCode) {
    const std::string member = memberPath(kAddress);
    // This is the tail of a JSON object: it starts with a comma and ends with the closing brace.
    // Each lookup that uses it supplies the opening brace and the status before it.
    const std::string tagged = R"(,"tags":[{"id":1,"name":"x"},{"id":2,"name":"Pimbora"}]})";
    struct Row {
        const char* name;
        test::NewsletterServer::Reply lookup;
        test::NewsletterServer::Reply followUp;   // of the first follow-up's kind
        const char* followUpKind;
        std::vector<std::string> lines;
        std::vector<int> codes;
    };
    // An archived member is created again with POST, while an unsubscribed one is changed in place
    // with PUT; both then get a separate tag request. A refused step ends the chain, so a failed
    // re-creation sends no tags. A subscribed member has its tags updated but still counts as
    // 6000.
    const std::vector<Row> rows = {
        {"new", {404, "{}"}, {200, "{}"}, "new", {"GET " + member, "POST /members"}, {6002}},
        {"new, creation refused", {404, "{}"}, {400, "{}"}, "new", {"GET " + member, "POST /members"}, {6001}},
        {"subscribed", {200, R"({"status":"subscribed","tags":[]})"}, {204, ""}, "tags",
         {"GET " + member, "POST " + member + "/tags"}, {6000}},
        {"pending", {200, R"({"status":"pending"})"}, {}, "", {"GET " + member}, {6000}},
        {"archived", {200, R"({"status":"archived")" + tagged}, {200, "{}"}, "new",
         {"GET " + member, "POST /members", "POST " + member + "/tags"}, {6002}},
        {"archived, re-creation refused", {200, R"({"status":"archived")" + tagged}, {500, "{}"}, "new",
         {"GET " + member, "POST /members"}, {6001}},
        {"unsubscribed", {200, R"({"status":"unsubscribed")" + tagged}, {200, "{}"}, "status",
         {"GET " + member, "PUT " + member, "POST " + member + "/tags"}, {6002}},
        {"unsubscribed, tags refused", {200, R"({"status":"unsubscribed")" + tagged}, {200, "{}"}, "status",
         {"GET " + member, "PUT " + member, "POST " + member + "/tags"}, {6001}},
        {"unknown status", {200, R"({"status":"cleaned"})"}, {}, "", {"GET " + member}, {6001}},
        {"no status", {200, R"({"tags":[]})"}, {}, "", {"GET " + member}, {6001}},
        {"server error", {500, "{}"}, {}, "", {"GET " + member}, {6001}},
        {"not JSON", {200, "<html>"}, {}, "", {"GET " + member}, {6001}},
    };
    for (const Row& row : rows) {
        // A fresh server for each row keeps the request list and the scripted replies of one row
        // out of the next.
        test::NewsletterServer server;
        server.script("lookup", row.lookup);
        if (*row.followUpKind) server.script(row.followUpKind, row.followUp);
        // A row scripts one follow-up, here the status change. The tag request is the second
        // follow-up, so its refusal is scripted separately; the successful rows with three
        // requests use the server's unscripted tag reply.
        if (std::string(row.name) == "unsubscribed, tags refused") server.script("tags", {400, "{}"});
        engine::RefPtr<VELDO_MailChimpProvider> provider =
            VELDO_MailChimpProvider::create({server.baseUrl(), kKey, test::NewsletterServer::kListId});
        m_recorder.codes.clear();
        provider->subscribe(kAddress);
        settle();
        EXPECT_EQ(server.requestLines(), row.lines) << row.name;
        EXPECT_EQ(m_recorder.codes, row.codes) << row.name;
    }
}

TEST_F(MailChimpProviderTest, RequestsCarryTheDocumentedHeadersBodiesAndSubscriberId) {
    // An unsubscribed member gives the longest chain, so one sign-up shows the lookup, the status
    // body and the tag body.
    m_server.script("lookup", {200, R"({"status":"unsubscribed","tags":[{"name":"x"},{"name":"Pimbora"}]})"});
    m_provider->subscribe(kAddress);
    settle();
    const std::vector<test::NewsletterServer::Request> requests = m_server.requests();
    // The indexes below need all three requests, so a wrong count ends the test here.
    ASSERT_EQ(requests.size(), 3u);
    // The id is the MD5 of the lower-cased address; the address itself is never in a path.
    EXPECT_EQ(VELDO_MailChimpProvider::subscriberId(kAddress), VELDO_Crypto::md5Hex("parent.name@example.com"));
    // A known digest ties md5Hex to the standard algorithm; the comparison before it uses md5Hex
    // on both sides and would not notice a wrong one.
    EXPECT_EQ(VELDO_Crypto::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    for (const auto& request : requests) {
        EXPECT_EQ(request.authorization, std::string("apikey ") + kKey);
        EXPECT_EQ(request.contentType, "application/json");
        EXPECT_EQ(request.path.find('@'), std::string::npos);
    }
    EXPECT_EQ(requests[0].fields, "status,tags");

    const Json::Value status = parse(requests[1].body);
    // The body keeps the capitals as typed; lower-casing applies only to the hashed id.
    EXPECT_EQ(status["email_address"].asString(), kAddress);
    EXPECT_EQ(status["status"].asString(), "pending");
    EXPECT_EQ(status["language"].asString(), "en");
    const std::string stamp = status["timestamp_signup"].asString();
    // The clock is the real one here, so only the shape is checked: in "2025-12-31T23:59:59Z"
    // index 4 is a dash, 10 the T and 19 the Z. The length is asserted first because the indexes
    // rely on it.
    ASSERT_EQ(stamp.size(), 20u);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[19], 'Z');
    EXPECT_FALSE(status.isMember("tags"));

    const Json::Value tags = parse(requests[2].body);
    EXPECT_EQ(tags["email_address"].asString(), kAddress);
    ASSERT_EQ(tags["tags"].size(), 3u);
    // The member had "x" and "Pimbora". This app's two tags come first as active, with "Pimbora"
    // listed once although it was there before, and the remaining old tag "x" is switched off.
    const char* expected[3][2] = {{"Pimbora", "active"}, {"android", "active"}, {"x", "inactive"}};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(tags["tags"][i]["name"].asString(), expected[i][0]);
        EXPECT_EQ(tags["tags"][i]["status"].asString(), expected[i][1]);
    }
}

TEST_F(MailChimpProviderTest, ANewMemberIsCreatedPendingWithThisAppsTags) {
    m_provider->subscribe(kAddress);
    settle();
    const auto requests = m_server.requests();
    // Creation carries its tags as plain strings in the same body, so no third request follows,
    // unlike the name and status pairs of a tag update.
    ASSERT_EQ(requests.size(), 2u);
    const Json::Value body = parse(requests[1].body);
    EXPECT_EQ(body["email_address"].asString(), kAddress);
    ASSERT_EQ(body["tags"].size(), 2u);
    EXPECT_EQ(body["tags"][0].asString(), "Pimbora");
    EXPECT_EQ(body["tags"][1].asString(), "android");
    EXPECT_EQ(body["status"].asString(), "pending");
}

// A subscribed address must not make every later new sign-up of the run report "already".
TEST_F(MailChimpProviderTest, EverySignUpStartsAsANewSubscriber) {
    m_server.script("lookup", {200, R"({"status":"subscribed"})"});
    m_provider->subscribe(kAddress);
    settle();
    // The same provider is used for both addresses, so a result remembered from the first would
    // show up as a second 6000.
    m_server.script("lookup", {404, "{}"});
    m_provider->subscribe("other@example.com");
    settle();
    EXPECT_EQ(m_recorder.codes, (std::vector<int>{6000, 6002}));
}

// The second sign-up's lookup is sent before the first's reply arrives: that reply is stale.
TEST_F(MailChimpProviderTest, RepliesOfAnEarlierSignUpAreDropped) {
    m_provider->subscribe("first@example.com");   // lookup 404: would create the first address
    // The first lookup may be answered with either reply, depending on when the server reads it.
    // Both must be dropped: a 404 handled late would add a POST, a "pending" a second 6000.
    m_server.script("lookup", {200, R"({"status":"pending"})"});
    m_provider->subscribe("second@example.com");
    settle();
    // The two lookups run at once and may reach the server in either order; nothing else is sent.
    std::vector<std::string> lines = m_server.requestLines();
    std::vector<std::string> expected = {"GET " + memberPath("first@example.com"), "GET " + memberPath("second@example.com")};
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(m_recorder.codes, (std::vector<int>{6000}));
}

TEST_F(MailChimpProviderTest, AStalledLookupEndsInAFailure) {
    // The third value makes the reply stall. The 1.5 s transfer timeout from SetUp ends it, well
    // inside the 20 s that settle() allows.
    m_server.script("lookup", {200, R"({"status":"pending"})", true});
    m_provider->subscribe(kAddress);
    settle();
    EXPECT_EQ(m_recorder.codes, (std::vector<int>{6001}));
}

// Nothing is sent without a key, for an address that could change a request, or to an address
// that cannot be built; each fails at once.
TEST_F(MailChimpProviderTest, RefusedSignUpsFailWithoutSending) {
    struct Row {
        const char* key;
        const char* address;
    };
    const std::vector<Row> rows = {
        {"", kAddress},
        {"key-", kAddress},   // no data-centre label
        {kKey, "a@b.co/../../x"},
        {kKey, "a@b.co?x=1"},
        {kKey, "a@b.co#x"},
        {kKey, "a%2F@b.co"},
        {kKey, "a\\b@b.co"},
        {kKey, "a b@b.co"},
        {kKey, "a@b.co\n"},
        {kKey, ""},
    };
    for (const Row& row : rows) {
        m_recorder.codes.clear();
        engine::RefPtr<VELDO_MailChimpProvider> provider = makeProvider(row.key);
        provider->subscribe(row.address);
        // Checked before any frame runs: the refusal is posted during subscribe() itself, with no
        // reply to wait for.
        EXPECT_EQ(m_recorder.codes, (std::vector<int>{6001})) << row.key << " " << row.address;
    }
    // Gives a wrongly sent request time to reach the server, so that the empty list below proves
    // something.
    settle();
    EXPECT_TRUE(m_server.requests().empty());
}

} // namespace
