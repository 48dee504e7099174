/*
 * Tests how the remote configuration is fetched, cached and applied, against an HTTP server on the
 * local machine, a temporary folder and settings held in memory. Awake applies the cached file,
 * then starts a download unless the daily rule or a missing host prevents it; polling the client
 * delivers the reply, which is cached and, if it allows, passed to DoUpdateConfig. That function
 * writes into StaticDatas and raises the callouts. Much of this state is static for the process,
 * so a test calls ResetForTests where it imitates a new start.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/app/App.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/UserFiles.h"
#include "engine/template/TemplateLibrary.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/config/GameConfigUpdate.h"
#include "game/data/profile/UserData.h"
#include "sdk/Activity.h"
#include "sdk/PublisherBridge.h"
#include "tests/engine/net/TestHttpServer.h"

namespace game::test {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Serves both as the cache file's name and as the last part of the download path. The A before the
// extension is the version that Updater passes in.
constexpr const char* kFile = "init_a20210702_A.dat";

class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticDatas::ResetToDefaults();
        GameConfigUpdate::ResetForTests();
        // One folder for each test name, so tests running side by side do not share a cache; it is
        // removed first in case an earlier run ended before its TearDown.
        folder_ =
            std::filesystem::temp_directory_path() /
            ("gameconfig_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder_);
        files_ = std::make_unique<engine::UserFiles>(folder_);
        settings_ = engine::SettingsStore::OpenInMemory();
    }
    void TearDown() override {
        StaticDatas::ResetToDefaults();
        GameConfigUpdate::ResetForTests();
        // Tests install lambdas that capture their locals, which must not outlive them.
        GameConfigCallouts::Reset();
        std::filesystem::remove_all(folder_);
    }

    // Points at the fixture's server, whose port is asked for at run time, with version A to match
    // kFile.
    GameConfigUpdate Updater(double timeout = 5) {
        GameConfigSource source{"http", "127.0.0.1:" + std::to_string(server_.Port()), "A", timeout};
        return GameConfigUpdate(http_, *files_, *settings_, source);
    }
    // Starts the sequence and polls until the download has ended.
    void StartAndWait(GameConfigUpdate& updater) {
        // Awake applies the cache at once and leaves the request pending. The loop is bounded at
        // 2000 rounds of 2 ms, about 4 s, so a download that never ends fails the test's checks
        // instead of hanging it.
        updater.Awake();
        for (int i = 0; i < 2000 && http_.Pending() > 0; ++i) {
            http_.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Sets the reply for the configuration path; calling it again replaces the reply. With
    // cutShort the body ends early, as the truncated body case needs.
    void Serve(int status, const std::string& body, bool cutShort = false) {
        server_.SetRoute(std::string("/data/css/") + kFile, status, body, cutShort);
    }
    int ConfigRequests() const {
        int n = 0;
        for (const auto& r : server_.Requests()) n += r.path == std::string("/data/css/") + kFile;
        return n;
    }

    std::filesystem::path folder_;
    std::unique_ptr<engine::UserFiles> files_;
    std::unique_ptr<engine::SettingsStore> settings_;
    engine::test::TestHttpServer server_;
    engine::HttpClient http_;
};

TEST_F(GameConfigTest, NameAndUrlFollowTheVersionAndTheConfiguredScheme) {
    GameConfigUpdate updater(http_, *files_, *settings_, {"https", "cfg.example", "A", 0});
    EXPECT_EQ(updater.GetConfigFileName(), kFile);
    EXPECT_EQ(updater.GetConfigUrl(), std::string("https://cfg.example/data/css/") + kFile);
    GameConfigUpdate unversioned(http_, *files_, *settings_, {"https", "h", "", 0});
    EXPECT_EQ(unversioned.GetConfigFileName(), "init_a20210702.dat");
    EXPECT_EQ(GameConfigSource{}.scheme, "https");
}

TEST_F(GameConfigTest, DownloadIsCachedAsBase64AndAppliedWithDefaultsForOmittedKeys) {
    // Set away from the default of 10 first, to prove that an omitted key is written with the
    // configuration's default rather than skipped.
    StaticDatas::NormalKillSuperFireEnergy = 99.0f;
    Serve(200, R"({"BossCoinRatio": 7, "UFORewardWeaponIds": []})");
    auto updater = Updater();
    StartAndWait(updater);
    EXPECT_EQ(StaticDatas::BossCoinRatio, 7);
    EXPECT_EQ(StaticDatas::NormalKillSuperFireEnergy, 10.0f);  // omitted: the configuration's default
    EXPECT_EQ(StaticDatas::UFORewardWeaponIds.size(), 10u);    // empty list keeps the current one
    auto cached = files_->ReadText(kFile);
    ASSERT_TRUE(cached);
    auto decoded = GameHelper::Base64Decode(*cached);
    ASSERT_TRUE(decoded);
    // The cache holds the complete configuration, not the body as served: IsLocalPush was not in
    // the reply yet is in the file.
    auto j = nlohmann::ordered_json::parse(*decoded);
    EXPECT_EQ(j["BossCoinRatio"], 7);
    EXPECT_TRUE(j.contains("IsLocalPush"));  // every key present
    ASSERT_TRUE(GameConfigUpdate::LastConfig());
}

TEST_F(GameConfigTest, CacheIsAppliedAtStartInBase64OrPlainJson) {
    // With no usable reply, the value of 123 can come only from the cache.
    Serve(404, "gone");
    for (bool base64 : {true, false}) {
        StaticDatas::ResetToDefaults();
        // Without this the second round's updater would do nothing, as one instance already ran in
        // the process.
        GameConfigUpdate::ResetForTests();
        const std::string text = R"({"RateDiamond": 123})";
        ASSERT_TRUE(files_->WriteText(kFile, base64 ? GameHelper::Base64Encode(text) : text));
        auto updater = Updater();
        StartAndWait(updater);
        EXPECT_EQ(StaticDatas::RateDiamond, 123) << base64;
        EXPECT_TRUE(GameConfigUpdate::LastConfig());
    }
}

TEST_F(GameConfigTest, NotUpdateNowOnlyCachesForTheNextStart) {
    // The reply is cached but not applied, so the built-in 500 stands. After the reset, which
    // imitates a restart, the cached file is applied even though it says IsUpdateNow false, giving
    // 42.
    Serve(200, R"({"IsUpdateNow": false, "RateDiamond": 42})");
    auto updater = Updater();
    StartAndWait(updater);
    EXPECT_EQ(StaticDatas::RateDiamond, 500);
    EXPECT_FALSE(GameConfigUpdate::LastConfig());
    GameConfigUpdate::ResetForTests();
    Serve(404, "");
    auto next = Updater();
    StartAndWait(next);
    EXPECT_EQ(StaticDatas::RateDiamond, 42);
}

// A failed or unusable download leaves the cached configuration in force: nothing cached, applied or dated.
TEST_F(GameConfigTest, FailedDownloadsKeepTheCachedConfiguration) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool cutShort;
    };
    // Complete and valid, with 777 as the mark that would show up if a failed reply were applied.
    // Its first 20 characters end just after the comma behind 777, which makes the truncated json
    // case.
    const std::string good = R"({"RateDiamond": 777, "IsUpdateEvery": false})";
    const Case cases[] = {
        {"not found", 404, good, false},
        {"server error", 500, good, false},
        {"truncated body", 200, good, true},
        {"truncated json", 200, good.substr(0, 20), false},
        {"garbage", 200, "<html>oops</html>", false},
        {"not an object", 200, "[1, 2]", false},
    };
    // IsUpdateEvery false puts the daily rule in force, so the stored update date decides whether
    // a request is sent.
    const std::string cached = GameHelper::Base64Encode(R"({"RateDiamond": 11, "IsUpdateEvery": false})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StaticDatas::ResetToDefaults();
        GameConfigUpdate::ResetForTests();
        // Today's date left by an earlier case would make this one skip its request and pass
        // untested.
        settings_->DeleteKey(GameConfigUpdate::updateDateKey);
        ASSERT_TRUE(files_->WriteText(kFile, cached));
        Serve(c.status, c.body, c.cutShort);
        auto updater = Updater();
        StartAndWait(updater);
        EXPECT_EQ(StaticDatas::RateDiamond, 11);
        EXPECT_EQ(files_->ReadText(kFile), cached);
        EXPECT_FALSE(settings_->HasKey(GameConfigUpdate::updateDateKey));
    }
}

TEST_F(GameConfigTest, TimeoutAndRefusedConnectionAreFailedDownloads) {
    Serve(0, "");  // accepts and never answers
    const std::string cached = GameHelper::Base64Encode(R"({"RateDiamond": 11})");
    // The first port accepts and stays silent until the timeout of 0.3 ends the request; the
    // second refuses the connection. Both must end as a warning with the cache untouched and in
    // use.
    for (int port : {server_.Port(), engine::test::TestHttpServer::ClosedPort()}) {
        StaticDatas::ResetToDefaults();
        GameConfigUpdate::ResetForTests();
        ASSERT_TRUE(files_->WriteText(kFile, cached));
        LogCapture log;
        GameConfigUpdate updater(http_, *files_, *settings_,
                                 {"http", "127.0.0.1:" + std::to_string(port), "A", 0.3});
        StartAndWait(updater);
        EXPECT_TRUE(log.Contains(std::string(kFile) + ": Error:", LogLevel::Warning)) << port;
        EXPECT_EQ(files_->ReadText(kFile), cached);
        EXPECT_EQ(StaticDatas::RateDiamond, 11);
    }
}

// Values the game cannot use keep the built-in constant, each warned about by key; the rest still applies.
TEST_F(GameConfigTest, UnusableValuesKeepTheBuiltInValueWithAWarningNamingTheKey) {
    struct Case {
        const char* key;
        const char* value;
    };
    // Some values have the wrong type, such as text for BossCoinRatio and a number for IsBanner;
    // others are well formed but empty, zero or negative where that cannot be used.
    const Case cases[] = {
        {"BossCoinRatio", R"("many")"},
        {"DiamondChestIntervals", "[]"},
        {"DiamondDropCountPerLevel", "[5]"},
        {"LowChestIntervals", "[]"},
        {"_levelSucceedVideos", "[]"},
        {"EquipLevelUpItemDan", "0"},
        {"EnemyHpGrowWaveDan", "0"},
        {"ExpPerUserLevelDanFactor", "0"},
        {"BaseBattleLevelExp", "0"},
        {"BaseExpPerUserLevel", "-5"},
        {"IsBanner", "1"},
        {"ScopeInfos", R"({"x": {}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        StaticDatas::ResetToDefaults();
        // Putting fields of different types into JSON lets one comparison cover them. For keys
        // outside these four the warning is what the test looks at.
        const auto before = nlohmann::ordered_json{{"v", StaticDatas::DiamondChestIntervals},
                                                   {"b", StaticDatas::BossCoinRatio},
                                                   {"e", StaticDatas::BaseBattleLevelExp},
                                                   {"d", StaticDatas::EquipLevelUpItemDan}};
        LogCapture log;
        // Builds, for instance, {"RateDiamond": 9, "IsBanner": 1}. The good key next to the bad
        // one shows that a refusal does not stop the rest.
        auto config =
            GameConfig::Parse(std::string(R"({"RateDiamond": 9, ")") + c.key + "\": " + c.value + "}");
        ASSERT_TRUE(config);
        DoUpdateConfig(*config, false);
        EXPECT_TRUE(log.Contains(std::string("\"") + c.key + "\"", LogLevel::Warning));
        EXPECT_EQ(StaticDatas::RateDiamond, 9);
        const auto after = nlohmann::ordered_json{{"v", StaticDatas::DiamondChestIntervals},
                                                  {"b", StaticDatas::BossCoinRatio},
                                                  {"e", StaticDatas::BaseBattleLevelExp},
                                                  {"d", StaticDatas::EquipLevelUpItemDan}};
        EXPECT_EQ(before, after);
    }
    // The formulas stay usable after the refusals.
    EXPECT_GT(StaticDatas::GetBattleLevelExp(1), 0);
}

TEST_F(GameConfigTest, DailyRuleSkipsTheRequestOnlyWhenTodayWasChecked) {
    Serve(200, R"({"IsUpdateEvery": false, "RateDiamond": 5})");
    // The cached file sets the daily rule before the first request; no date is stored yet, so that
    // request goes out. The reply repeats the setting and keeps the rule for the later starts.
    ASSERT_TRUE(files_->WriteText(kFile, R"({"IsUpdateEvery": false})"));
    auto first = Updater();
    StartAndWait(first);
    EXPECT_EQ(ConfigRequests(), 1);
    EXPECT_EQ(settings_->GetString(GameConfigUpdate::updateDateKey), GameConfigUpdate::TodayText());
    GameConfigUpdate::ResetForTests();
    auto again = Updater();
    StartAndWait(again);
    EXPECT_EQ(ConfigRequests(), 1);  // same day: no request
    settings_->SetString(GameConfigUpdate::updateDateKey, "2000-01-01");
    GameConfigUpdate::ResetForTests();
    auto nextDay = Updater();
    StartAndWait(nextDay);
    EXPECT_EQ(ConfigRequests(), 2);
    // A second instance in the same process does nothing.
    auto extra = Updater();
    StartAndWait(extra);
    EXPECT_EQ(ConfigRequests(), 2);
}

TEST_F(GameConfigTest, SoundDefaultFollowsTheConfigurationOnlyWithoutAPlayerChoice) {
    auto config = GameConfig::Parse(R"({"IsEnableSound": false})");
    ASSERT_TRUE(config);
    UserData::EnableSound = true;
    // A stored key counts as the player's choice; deleting it below lets the same configuration
    // set UserData::EnableSound.
    settings_->SetInt("IsEnableSound", 1);
    DoUpdateConfig(*config, false, {settings_.get()});
    EXPECT_FALSE(StaticDatas::IsEnableSound);
    EXPECT_TRUE(UserData::EnableSound);
    settings_->DeleteKey("IsEnableSound");
    DoUpdateConfig(*config, false, {settings_.get()});
    EXPECT_FALSE(UserData::EnableSound);
    // TearDown does not restore UserData, so the test does.
    UserData::EnableSound = true;
}

// The ad preloads and notification registration follow a fresh download only, and the ads only once the
// platform answered its advertising-identifier request; the menu refreshes whenever it exists.
TEST_F(GameConfigTest, CalloutsFollowTheDownloadTheAnswerAndTheSwitches) {
    struct Case {
        bool fetch, idfa;
        const char* json;
        std::string expected;
    };
    // Each callout adds its name and a space, so the expected text fixes the order as well as the
    // selection. The second row also shows that push stays off unless asked for, while the first
    // shows both ad switches on by default.
    const Case cases[] = {
        {true, true, R"({"IsLocalPush": true})", "menu config interstitial banner push "},
        {true, true, R"({"IsBanner": false})", "menu config interstitial "},
        {true, true, R"({"IsInsterstitial": false, "IsLocalPush": true})", "menu config push "},
        {true, false, R"({"IsLocalPush": true})", "menu config push "},
        {false, true, R"({"IsLocalPush": true})", "menu config "},
    };
    for (const Case& c : cases) {
        std::string calls;
        GameConfigCallouts::PreloadInsterstitial = [&] { calls += "interstitial "; };
        GameConfigCallouts::PreloadBanner = [&] { calls += "banner "; };
        GameConfigCallouts::PreregisterNotificaton = [&] { calls += "push "; };
        GameConfigCallouts::MenuUpdateUserLevel = [&] { calls += "menu "; };
        GameConfigCallouts::MenuUpdateGameConfig = [&] { calls += "config "; };
        auto config = GameConfig::Parse(c.json);
        ASSERT_TRUE(config);
        DoUpdateConfig(*config, c.fetch, {settings_.get(), c.idfa});
        EXPECT_EQ(calls, c.expected) << c.json << " fetch " << c.fetch << " idfa " << c.idfa;
    }
    // The lambdas refer to the string of the last round, which is gone. With no menu callout set,
    // the update below logs a debug line instead of calling it.
    GameConfigCallouts::Reset();
    LogCapture log;
    DoUpdateConfig(GameConfig{}, true, {settings_.get(), true});
    EXPECT_TRUE(log.Contains("GameMenu not initialized!", LogLevel::Debug));
}

// A loader destroyed while its download runs (its scene torn down) abandons the download: the reply reaches
// no dead loader and nothing is cached or applied.
TEST_F(GameConfigTest, ALoaderGoneBeforeTheReplyAbandonsItsDownload) {
    Serve(200, R"({"RateDiamond": 9})");
    {
        auto updater = Updater();
        updater.Awake();
        EXPECT_EQ(http_.Pending(), 1u);
    }
    // No poll has run since the block ended, so it is the updater's destruction that took the
    // request away.
    EXPECT_EQ(http_.Pending(), 0u);
    // Gives a late reply about 100 ms to arrive before checking that it had no effect.
    for (int i = 0; i < 50; ++i) {
        http_.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(StaticDatas::RateDiamond, 500);
    EXPECT_FALSE(files_->ReadText(kFile));
}

// The shipped start-up object: the version comes from the platform bridge, the services from the running
// application, and the object outlives scene loads; a second one does nothing.
TEST_F(GameConfigTest, TheStartUpObjectTakesTheBridgesVersionAndStaysAcrossSceneLoads) {
    engine::AppConfig appConfig;
    appConfig.dataDir = folder_;
    appConfig.inMemorySettings = true;
    // Must exist before the template is instantiated, since the object takes its services from it.
    engine::App app(appConfig);
    engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
    GameConfigUpdate::RegisterComponentType();
    sdk::SdkSettings platform;
    // With version B the cache is looked for under init_a20210702_B.dat, the file written below.
    platform.config["cfg_ver"] = "B";
    sdk::Activity::Reset({}, platform);
    ASSERT_TRUE(app.Files().WriteText("init_a20210702_B.dat", R"({"RateDiamond": 321})"));

    LogCapture log;
    engine::Node* object = engine::TemplateLibrary::Instantiate("Templates/GameConfigUpdate");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(StaticDatas::RateDiamond, 321);
    EXPECT_EQ(object->GetScene(), app.Loop().Scenes().PersistentScene());
    EXPECT_TRUE(log.Contains("use config :init_a20210702_B.dat", LogLevel::Debug));
    EXPECT_TRUE(log.Contains("download skipped", LogLevel::Debug)) << "no host is configured in tests";
    const auto asked = sdk::Activity::Current().Bridge().Lines();
    ASSERT_EQ(asked.size(), 2u) << "once for the cache, once for the download";
    EXPECT_EQ(asked[0], R"({"method":"getConfigVersion","args":["cfg_ver","A"],"result":"B"})");

    // Had the second object done its work, the bridge would show further version queries.
    engine::TemplateLibrary::Instantiate("Templates/GameConfigUpdate");
    EXPECT_EQ(sdk::Activity::Current().Bridge().Lines().size(), 2u);
    // The activity is static, so version B must not reach the next test.
    sdk::Activity::Reset({}, {});
}

// Loads the shipped tables, because the variant switches replace whole tables. The base resets
// StaticDatas before InitDatas runs, and the teardown goes the other way round.
class GameConfigVariantTest : public GameConfigTest {
protected:
    void SetUp() override {
        GameConfigTest::SetUp();
        engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
        GameDataManager::InitDatas();
    }
    void TearDown() override {
        GameDataManager::Clear();
        GameConfigTest::TearDown();
    }
};

TEST_F(GameConfigVariantTest, BigMapVariantSwitchesOnceAndAreaWavesSpareTheFirstMap) {
    int raised = 0;
    EventToken token;
    EventDispatcher::AddEventListener(Texts::EventRefreshMapContent, token, [&] { ++raised; });
    // An empty version keeps the current variant, B by default, and raises no event.
    DoUpdateConfig(*GameConfig::Parse(R"({"BigMapConfigVersion": ""})"), false);
    EXPECT_EQ(StaticDatas::BigMapConfigVersion, "B");
    EXPECT_EQ(raised, 0);
    DoUpdateConfig(*GameConfig::Parse(R"({"BigMapConfigVersion": "A", "OverrideChangeAreaWaveCount": 1})"),
                   false);
    EXPECT_EQ(StaticDatas::BigMapConfigVersion, "A");
    EXPECT_EQ(raised, 1);
    const auto& maps = GameDataManager::BigMapInfos();
    ASSERT_TRUE(maps && maps->size() > 1);
    const int firstWaves = (*maps)[0]->ChangeAreaWaveCount;
    const int secondWaves = (*maps)[1]->ChangeAreaWaveCount;
    // The same configuration again must change nothing: no second event and the same wave count.
    DoUpdateConfig(*GameConfig::Parse(R"({"BigMapConfigVersion": "A", "OverrideChangeAreaWaveCount": 1})"),
                   false);
    EXPECT_EQ((*maps)[1]->ChangeAreaWaveCount, secondWaves);
    // The 3 is written to the maps from index 1 on, while the first map keeps its own count.
    DoUpdateConfig(*GameConfig::Parse(R"({"BigMapConfigVersion": "A", "OverrideChangeAreaWaveCount": 3})"),
                   false);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ((*maps)[0]->ChangeAreaWaveCount, firstWaves);
    for (std::size_t i = 1; i < maps->size(); ++i) EXPECT_EQ((*maps)[i]->ChangeAreaWaveCount, 3);
    // The listener captures the local counter and so has to go before the test returns.
    EventDispatcher::RemoveEventListener(Texts::EventRefreshMapContent, token);
}

TEST_F(GameConfigVariantTest, WeaponVariantSwitchRebuildsTheWeaponIndexes) {
    // The address stands for the variant in use: WeaponInfos returns a reference to a different
    // table after the switch to B, and to the same one when the version is empty.
    const auto* before = &GameDataManager::WeaponInfos();
    DoUpdateConfig(*GameConfig::Parse(R"({"WeaponAmmoVersion": ""})"), false);
    EXPECT_EQ(&GameDataManager::WeaponInfos(), before);
    DoUpdateConfig(*GameConfig::Parse(R"({"WeaponAmmoVersion": "B"})"), false);
    EXPECT_EQ(StaticDatas::WeaponAmmoVersion, "B");
    EXPECT_NE(&GameDataManager::WeaponInfos(), before);
    EXPECT_TRUE(GameDataManager::WeaponInfos());
}

}  // namespace
}  // namespace game::test
