/*
 * Sends events through GameHelper's two log channels and compares what arrives in its static
 * scratch maps, in the analytics SDK's line trace and in the publisher bridge's in-memory trace.
 * TTLogEvent merges the custom header with the event's pairs into infos, keeps a text form in
 * parameters and objects, and passes the event to both SDK and bridge. LogEvent fills the same
 * maps but sends nothing. Maps, header and bridge are reached through static calls and outlive a
 * test, so the fixture resets them first. Its helpers parse the traces back, which lets the tests
 * check order and types as well as values.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "game/core/GameHelper.h"
#include "sdk/Activity.h"
#include "sdk/Analytics.h"
#include "sdk/PublisherBridge.h"

namespace game {
namespace {

using LogValue = GameHelper::LogValue;
using TextMap = std::map<std::string, std::string>;

/// A data folder of its own for each test, so the analytics SDK's trace holds only what the test sent,
/// and a header back at its start values.
class AnalyticsChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that share one temp directory from reading each other's
        // trace.
        folder = std::filesystem::temp_directory_path() /
                 ("redoubt-analytics-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        engine::Application::SetPersistentDataPath(folder);
        // The header has to go back before the bridge is replaced. Setting it is itself a bridge
        // call, and after Reset it would add a setCustomHeader entry to the call counts checked
        // below.
        GameHelper::TTSetCustomHeader(0, 0, 0, 0, 0, 0);
        sdk::Activity::Reset({}, {});  // a bridge traced in memory, empty
        GameHelper::infos.clear();
        GameHelper::parameters.clear();
        GameHelper::objects.clear();
    }
    void TearDown() override {
        engine::Application::Reset();
        std::filesystem::remove_all(folder);
    }

    /// The events the analytics SDK received: name and parameters.
    std::vector<std::pair<std::string, TextMap>> SdkEvents() const {
        std::vector<std::pair<std::string, TextMap>> events;
        for (const std::string& line : GameHelper::AnalyticsSdk().Lines()) {
            auto json = nlohmann::json::parse(line);
            // A trace line is one JSON object, and its call field says what it records; lines that
            // are not events are skipped.
            if (json["call"] == "event") events.emplace_back(json["name"], json["params"].get<TextMap>());
        }
        return events;
    }
    /// The bridge's calls: method and arguments.
    static std::vector<nlohmann::ordered_json> BridgeCalls() {
        // ordered_json keeps keys as they were written, so dump() can be compared as text. The
        // plain json type sorts them and would put args before method.
        std::vector<nlohmann::ordered_json> calls;
        for (const std::string& line : sdk::Activity::Current().Bridge().Lines())
            calls.push_back(nlohmann::ordered_json::parse(line));
        return calls;
    }
    /// The keys of `infos` in order, each with its value's text ("null" for null).
    static std::vector<std::pair<std::string, std::string>> Infos() {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [key, value] : GameHelper::infos)
            entries.emplace_back(key, std::holds_alternative<std::monostate>(value)
                                          ? "null"
                                          : GameHelper::LogValueText(value));
        return entries;
    }

    std::filesystem::path folder;
};

TEST_F(AnalyticsChannelTest, SendingChannelLeadsWithTheHeaderAndTheEventsOwnValuesWin) {
    // The fourth argument is the score, 0 here, which the event's 7 replaces; the last two are the
    // maxima, 9 and 5.
    GameHelper::TTSetCustomHeader(3, 12, 4, 0, 9, 5);
    GameHelper::TTLogEvent("gt_end_play", {"ectype_id", 2, "score", 7, "ectype_name", "雪地"});

    // The header in its fixed order, a pair of the same key taking the header's place.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"lev", "3"},          {"scene_id", "12"}, {"scene_lev", "4"}, {"max_scene_lev", "9"},
        {"max_score_id", "5"}, {"score", "7"},     {"ectype_id", "2"}, {"ectype_name", "雪地"}};
    EXPECT_EQ(Infos(), expected);
    // On this channel infos keeps the value's own type; the text maps hold "2" for the same key.
    EXPECT_TRUE(std::holds_alternative<int>(GameHelper::infos["ectype_id"]));

    // What the analytics SDK gets: the event's score, not the header's; the maxima never.
    const TextMap sent = {{"ectype_id", "2"}, {"ectype_name", "雪地"}, {"lev", "3"},
                          {"scene_id", "12"}, {"scene_lev", "4"},      {"score", "7"}};
    ASSERT_EQ(SdkEvents().size(), 1u);
    EXPECT_EQ(SdkEvents()[0].first, "gt_end_play");
    EXPECT_EQ(SdkEvents()[0].second, sent);
    EXPECT_EQ(GameHelper::parameters, sent);
    EXPECT_EQ(GameHelper::objects, sent);

    // What the bridge gets: the header, then the pairs, as one JSON object in that order.
    const auto calls = BridgeCalls();
    ASSERT_EQ(calls.size(), 2u);
    // The header call carries lev, scene_id and scene_lev. Score and the maxima reach the bridge
    // inside logEvent's arguments instead.
    EXPECT_EQ(calls[0].dump(), R"({"method":"setCustomHeader","args":[3,12,4]})");
    EXPECT_EQ(calls[1]["method"], "logEvent");
    EXPECT_EQ(calls[1]["args"][0], "gt_end_play");
    // The second argument is a string holding JSON, not a nested object, so it is compared
    // character by character, key order included.
    EXPECT_EQ(calls[1]["args"][1],
              R"({"lev":3,"scene_id":12,"scene_lev":4,"max_scene_lev":9,"max_score_id":5,"score":7,)"
              R"("ectype_id":2,"ectype_name":"雪地"})");
}

TEST_F(AnalyticsChannelTest, NullValuesAndNegativeHeaderFieldsStayOutOfTheTextMap) {
    // The limit lies below zero, not at it: scene_id 0 is sent as "0", while the score of -1 is
    // dropped from the text map. The maxima are missing at 0 just as they are at 9 and 5 above.
    GameHelper::TTSetCustomHeader(-1, 0, 2, -1, 0, 0);
    GameHelper::TTLogEvent("gt_revive", {"result", LogValue{}, "lev", LogValue{}, "method", "观看激励视频"});

    EXPECT_TRUE(std::holds_alternative<std::monostate>(GameHelper::infos["result"]));
    // The event's null replaces the header's -1 instead of being ignored, and lev still keeps its
    // first place.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(GameHelper::infos["lev"]));
    EXPECT_EQ(GameHelper::infos.begin()->first, "lev");
    const TextMap sent = {{"method", "观看激励视频"}, {"scene_id", "0"}, {"scene_lev", "2"}};
    EXPECT_EQ(GameHelper::parameters, sent);
    ASSERT_EQ(SdkEvents().size(), 1u);
    EXPECT_EQ(SdkEvents()[0].second, sent);
    // The bridge's JSON is fuller than the text map: nulls are written as null, and the score of
    // -1 goes out as it is.
    EXPECT_EQ(BridgeCalls().back()["args"][1],
              R"({"lev":null,"scene_id":0,"scene_lev":2,"max_scene_lev":0,"max_score_id":0,"score":-1,)"
              R"("result":null,"method":"观看激励视频"})");
}

TEST_F(AnalyticsChannelTest, EachEventStartsFromEmptyScratchMaps) {
    GameHelper::TTLogEvent("gt_guide", {"guide_id", 4, "guide_name", "换弹"});
    GameHelper::TTLogEvent("gt_online", {"state", "main"});
    // Six header fields plus state make 7; leftovers of the first event would make it 9.
    EXPECT_EQ(GameHelper::infos.size(), 7u);
    EXPECT_FALSE(GameHelper::parameters.count("guide_id"));
    EXPECT_FALSE(GameHelper::objects.count("guide_name"));
    ASSERT_EQ(SdkEvents().size(), 2u);
    EXPECT_EQ(SdkEvents()[1].second.at("state"), "main");
}

TEST_F(AnalyticsChannelTest, FirstChannelWritesTextsAndSendsNothing) {
    GameHelper::TTLogEvent("gt_online", {"state", "battle"});
    // Taken after one sent event, so the comparison further down shows that the LogEvent calls
    // added no line.
    const size_t lines = GameHelper::AnalyticsSdk().Lines().size();

    GameHelper::LogEvent("RateStar");  // no pairs: the last event's maps stay
    EXPECT_EQ(GameHelper::parameters.at("state"), "battle");
    EXPECT_EQ(GameHelper::infos.size(), 7u);

    // With pairs the maps are refilled: state is gone, and no header field is put in front.
    GameHelper::LogEvent("UnlockWeapon", {"weaponId", 10001, "from", "chest"});
    EXPECT_EQ(GameHelper::parameters, (TextMap{{"from", "chest"}, {"weaponId", "10001"}}));
    EXPECT_EQ(Infos(),
              (std::vector<std::pair<std::string, std::string>>{{"weaponId", "10001"}, {"from", "chest"}}));
    // LogEvent stores numbers as text even in infos, where TTLogEvent keeps an int.
    EXPECT_TRUE(std::holds_alternative<std::string>(GameHelper::infos["weaponId"]));
    EXPECT_EQ(GameHelper::AnalyticsSdk().Lines().size(), lines);
    EXPECT_EQ(BridgeCalls().size(), 1u);  // the sending channel's event only
}

TEST_F(AnalyticsChannelTest, AKeyWithoutAValueOrANullKeyIsDroppedWithAWarning) {
    engine::LogCapture log;
    // The list is read in twos: pair 0 is prop_id with 3, pair 1 is a null key with 5, and buy_num
    // is left without a partner.
    GameHelper::TTLogEvent("gt_get_props", {"prop_id", 3, LogValue{}, 5, "buy_num"});
    // Six header fields and prop_id; neither faulty pair leaves an entry.
    EXPECT_EQ(GameHelper::infos.size(), 7u);
    EXPECT_EQ(GameHelper::parameters.at("prop_id"), "3");
    EXPECT_FALSE(GameHelper::parameters.count("buy_num"));
    EXPECT_TRUE(log.Contains("gt_get_props: pair 1 has no key", engine::LogLevel::Warning));
    EXPECT_TRUE(log.Contains("gt_get_props: the key buy_num has no value", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace game
