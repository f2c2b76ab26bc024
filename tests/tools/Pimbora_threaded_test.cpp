// The pimbora command end to end: the built program, run as a child process against the loopback
// content server, with its own data directory.
#include "ContentServer.h"
#include "ProgramRun.h"
#include "TemporaryDirectory.h"

#include "FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::ProgramRun;
using test::runProgram;

/// The links of the "promotion picture" lines, in the order printed.
std::vector<std::string> promotionLinks(const std::string& output) {
    constexpr std::string_view kPrefix = "pimbora: promotion picture ";
    std::vector<std::string> links;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kPrefix, 0) == 0) links.push_back(line.substr(kPrefix.size()));
    }
    return links;
}

std::string readFile(const std::filesystem::path& path) {
    return engine::FileUtils::getInstance().getStringFromFile(path.string());
}

// The promotion entries of the served list, in rotation order, with their pictures.
struct Promotion {
    const char* link;
    const char* path;  ///< on the server
    const char* saved; ///< in the data directory: the promotion list's folder
    int width;
};
const std::vector<Promotion> kPromotions = {
    {"market://details?id=com.maker.alpha", "pics/alpha.png", "pictures_adv/com.maker.alpha.png", 5},
    {"market://details?id=com.maker.beta", "pics/beta.jpg", "pictures_adv/com.maker.beta.jpg", 6},
    {"market://details?id=com.maker.gamma", "pics/gamma.png", "pictures_adv/com.maker.gamma.png", 7},
};

/// Each link is the one after its predecessor in the rotation (wrapping round).
void expectRotationOrder(const std::vector<std::string>& links) {
    std::vector<std::size_t> positions;
    for (const std::string& link : links) {
        const auto it = std::find_if(kPromotions.begin(), kPromotions.end(),
                                     [&](const Promotion& p) { return link == p.link; });
        ASSERT_NE(it, kPromotions.end()) << "an unknown link: " << link;
        positions.push_back(static_cast<std::size_t>(it - kPromotions.begin()));
    }
    for (std::size_t i = 1; i < positions.size(); ++i) {
        EXPECT_EQ(positions[i], (positions[i - 1] + 1) % kPromotions.size()) << "line " << i;
    }
}

TEST(Pimbora, FetchesCachesAndRotatesTheRemoteContentAndReusesItsCacheOnTheNextRun) {
    test::ContentServer server;
    for (const Promotion& promotion : kPromotions) server.setPicture(promotion.path, promotion.width);
    for (const char* path : {"pics/banner_land.png", "pics/banner_port.png", "pics/store/top.png", "pics/icons/app1.png"}) {
        server.setPicture(path, 8);
    }
    const test::TemporaryDirectory data;
    ASSERT_FALSE(data.path().empty());
    const std::filesystem::path dir = data.path();
    // A small window: the frames are drawn by the software renderer, and only the network matters here.
    const std::vector<std::string> command = {PIMBORA_COMMAND, "--content-server", server.base(), "--data",
                                              data.path(), "--seconds", "65", "--size", "160x90"};

    const ProgramRun first = runProgram(command, std::chrono::seconds(240));
    ASSERT_TRUE(first.started);
    ASSERT_FALSE(first.timedOut) << first.output;
    ASSERT_EQ(first.exitStatus, 0) << first.output;

    // The launch forms, each sent once; every promotion picture fetched once.
    std::vector<std::string> posts = server.paths("POST");
    std::sort(posts.begin(), posts.end());
    EXPECT_EQ(posts, (std::vector<std::string>{"/getAdv_xml.php", "/getBanner_xml.php", "/getConfig_xml.php",
                                               "/getDataStore_xml.php"}));
    const std::vector<std::string> gets = server.paths("GET");
    for (const Promotion& promotion : kPromotions) {
        EXPECT_EQ(std::count(gets.begin(), gets.end(), std::string("/") + promotion.path), 1) << promotion.path;
    }

    // The lists cached at the served version; the pictures saved byte for byte.
    EXPECT_NE(readFile(dir / "list_adv.xml").find("<check>5</check>"), std::string::npos);
    EXPECT_NE(readFile(dir / "list_banner.xml").find("<check>5</check>"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "list_store_en.xml"));
    for (const Promotion& promotion : kPromotions) {
        EXPECT_EQ(readFile(dir / promotion.saved), test::ContentServer::encodePicture(promotion.path, promotion.width))
            << promotion.saved;
    }

    // At 0.5 s, 30.5 s and 60.5 s: the three entries in the list's order.
    const std::vector<std::string> shown = promotionLinks(first.output);
    ASSERT_EQ(shown.size(), 3u) << first.output;
    EXPECT_EQ(shown, (std::vector<std::string>{kPromotions[0].link, kPromotions[1].link, kPromotions[2].link}));

    // The same data directory and the same list versions: the lists are asked for again, the pictures
    // come from the cache, and the rotation goes on.
    server.clearRequests();
    const ProgramRun second = runProgram(command, std::chrono::seconds(240));
    ASSERT_TRUE(second.started);
    ASSERT_FALSE(second.timedOut) << second.output;
    ASSERT_EQ(second.exitStatus, 0) << second.output;
    EXPECT_EQ(server.paths("POST").size(), 4u);
    for (const std::string& path : server.paths("GET")) {
        EXPECT_EQ(path.rfind("/pics/", 0), std::string::npos) << "downloaded again: " << path;
    }
    const std::vector<std::string> again = promotionLinks(second.output);
    ASSERT_EQ(again.size(), 3u) << second.output;
    std::vector<std::string> both = shown;
    both.insert(both.end(), again.begin(), again.end());
    expectRotationOrder(both);
}

// Without a promotion (the list fails, or holds only an entry without an Android link, which the list
// drops) the page shows the placeholder, and no "promotion picture" line with an empty name appears.
TEST(Pimbora, WithoutAPromotionNoPictureIsReported) {
    for (const bool listFails : {true, false}) {
        SCOPED_TRACE(listFails ? "the list fails" : "an entry without a link");
        test::ContentServer server;
        if (listFails) {
            server.setMode("getAdv_xml.php", test::ContentServer::Mode::Status500);
        } else {
            server.setFixture("getAdv_xml.php", R"(<?xml version="1.0" encoding="UTF-8"?>
<listAdvRoot><check>@CHECK@</check><arrayAdv>
<advItem><id>2</id><name>com.maker.beta</name><img>@BASE@pics/beta.png</img><link_Android></link_Android><link_iOS>ios</link_iOS><link_Amazon>amz</link_Amazon><displayTime>30</displayTime></advItem>
</arrayAdv></listAdvRoot>)");
            server.setPicture("pics/beta.png", 6);
        }
        const test::TemporaryDirectory data;
        const ProgramRun run = runProgram({PIMBORA_COMMAND, "--content-server", server.base(), "--data", data.path(),
                                           "--seconds", "35", "--size", "160x90"},
                                          std::chrono::seconds(240));
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_EQ(promotionLinks(run.output), std::vector<std::string>{}) << run.output;
    }
}

// A stalled content server holds a short run up no longer than the request deadline: the lists
// that stall, and the promotion pictures of the list that comes, fail at it, and the run ends well
// before the server would have answered. Without a deadline of its own a run of a few seconds takes
// its length as the deadline, not the build's half minute.
TEST(Pimbora, AStalledServerDoesNotHoldUpTheEndOfARun) {
    struct Case {
        std::vector<std::string> deadline;
        std::chrono::seconds bound;
    };
    const Case cases[] = {
        {{"--request-timeout", "1000"}, std::chrono::seconds(20)},
        {{}, std::chrono::seconds(20)},   // two rounds of the run's 3 s, not of the build's 30 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deadline.empty() ? "the run's length" : "--request-timeout");
        test::ContentServer server;
        server.setStallHold(std::chrono::seconds(120));
        server.setModeOfAll(test::ContentServer::Mode::Stall);
        server.setMode("getAdv_xml.php", test::ContentServer::Mode::Ok);
        for (const Promotion& promotion : kPromotions) {
            server.setPicture(promotion.path, promotion.width);
            server.setMode(promotion.path, test::ContentServer::Mode::Stall);
        }
        const test::TemporaryDirectory data;
        std::vector<std::string> arguments = {PIMBORA_COMMAND, "--content-server", server.base(), "--data",
                                              data.path(), "--seconds", "3", "--size", "160x90"};
        arguments.insert(arguments.end(), c.deadline.begin(), c.deadline.end());
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run = runProgram(arguments, std::chrono::seconds(100));
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(run.started);
        ASSERT_FALSE(run.timedOut) << run.output;
        ASSERT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_LT(took, c.bound) << "a generous bound, well under the server's hold and the build's deadline";
        const std::vector<std::string> gets = server.paths("GET");
        for (const Promotion& promotion : kPromotions) {
            EXPECT_EQ(std::count(gets.begin(), gets.end(), std::string("/") + promotion.path), 1) << promotion.path;
        }
        EXPECT_EQ(promotionLinks(run.output), std::vector<std::string>{}) << run.output;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data.path()) / "list_banner.xml"));
    }
}

} // namespace
