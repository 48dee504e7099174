#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store/SettingsStore.h"
#include "sdk/Analytics.h"

namespace {

namespace fs = std::filesystem;

/// What a run of the game executable did.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs the built game with the arguments (and environment assignments before them) in a scratch folder
/// that is its HOME and XDG_DATA_HOME, so no run touches the user's data.
class RedoubtTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("redoubt-exe-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Redoubt(const std::string& args, const std::string& env = "") {
        const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        const std::string command = "env -u REDOUBT_ASSETS HOME='" + (dir_ / "home").string() +
                                    "' XDG_DATA_HOME='" + (dir_ / "xdg").string() + "' " + env +
                                    " " REDOUBT_BINARY_DIR "/app/redoubt " + args + " >'" + out.string() +
                                    "' 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
    }

    /// The lines of a trace file of the data folder, from the index on.
    static std::vector<std::string> Lines(const fs::path& file, size_t from = 0) {
        std::vector<std::string> lines;
        std::istringstream in(Read(file));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return {lines.begin() + std::min(from, lines.size()), lines.end()};
    }

    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

TEST_F(RedoubtTest, HeadlessTakesAValueAndHelpHasAShortForm) {
    const std::string data = " --frames 2 --data-dir '" + (dir_ / "data").string() + "'";
    for (const char* args : {"--headless false", "--headless=false", "--headless", "--headless true"}) {
        Outcome run = Redoubt(args + data);
        EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
        EXPECT_NE(run.out.find("frames 2"), std::string::npos) << args;
    }
    for (const char* args : {"-h", "--help"}) {
        Outcome run = Redoubt(args);
        EXPECT_EQ(run.status, 0) << args;
        EXPECT_NE(run.out.find("--check-data"), std::string::npos) << "the game's flags join the usage";
        EXPECT_NE(run.out.find("--headless [true|false]"), std::string::npos);
    }
    Outcome bad = Redoubt("--check-data=yes");
    EXPECT_EQ(bad.status, 2) << "a game flag follows the engine's rules";
    EXPECT_NE(bad.err.find("usage:"), std::string::npos);
}

TEST_F(RedoubtTest, CheckDataTouchesNoDataFolder) {
    Outcome run = Redoubt("--check-data");
    EXPECT_NE(run.out.find("data check:"), std::string::npos) << run.err;
    run = Redoubt("--check-data --data-dir '" + (dir_ / "data").string() + "'");
    EXPECT_NE(run.out.find("data check:"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "xdg"));
    EXPECT_FALSE(fs::exists(dir_ / "home" / ".local"));
    EXPECT_FALSE(fs::exists(dir_ / "data"));
}

TEST_F(RedoubtTest, AnUnusableDataFolderIsOneLineAndStatusOne) {
    std::ofstream(dir_ / "plain") << "a file";
    for (const fs::path& folder : {dir_ / "plain", dir_ / "plain" / "below"}) {
        Outcome run = Redoubt("--frames 1 --data-dir '" + folder.string() + "'");
        EXPECT_EQ(run.status, 1) << folder;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(folder.string()), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST_F(RedoubtTest, AssetsComeFromTheFlagThenTheEnvironmentAndAMissingBootSceneFails) {
    fs::create_directories(dir_ / "empty");
    const std::string data = " --frames 1 --data-dir '" + (dir_ / "data").string() + "'";
    const std::string empty = "'" + (dir_ / "empty").string() + "'";
    const std::string shipped = "'" REDOUBT_SOURCE_DIR "/assets'";

    Outcome missing = Redoubt("--assets " + empty + data);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Scenes/Boot"), std::string::npos) << missing.err;
    EXPECT_EQ(Redoubt(data, "REDOUBT_ASSETS=" + empty).status, 1) << "the environment is read";
    EXPECT_EQ(Redoubt("--assets " + shipped + data, "REDOUBT_ASSETS=" + empty).status, 0) << "the flag wins";
    EXPECT_EQ(Redoubt(data, "REDOUBT_ASSETS=" + shipped).status, 0);
    EXPECT_EQ(Redoubt(data).status, 0) << "the source tree's assets";
}

}  // namespace

namespace {

TEST_F(RedoubtTest, AMalformedInputScriptIsRefusedAndTheUiDumpIsWrittenAtTheEnd) {
    const std::string data = " --frames 3 --data-dir '" + (dir_ / "data").string() + "'";
    std::ofstream(dir_ / "bad.json") << "[\n  {\"tap\": [1, 2]},\n  {\"tap\": [1]}\n]";
    Outcome bad = Redoubt("--input-script '" + (dir_ / "bad.json").string() + "'" + data);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("line 3: steps[1].tap: expected a point"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out.find("frames"), std::string::npos);

    std::ofstream(dir_ / "good.json") << R"({"steps": [{"key": "Escape"}, {"tap": [540, 960]}]})";
    const fs::path dump = dir_ / "ui.jsonl";
    Outcome good = Redoubt("--input-script '" + (dir_ / "good.json").string() + "' --ui-dump '" +
                           dump.string() + "'" + data);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(fs::exists(dump));
}

}  // namespace

namespace {

TEST_F(RedoubtTest, AFirstStartSavesTheFirstStartProfileAndTheNextRunReadsIt) {
    const fs::path data = dir_ / "data";
    const std::string args = "--frames 2 --data-dir '" + data.string() + "'";
    Outcome first = Redoubt(args);
    ASSERT_EQ(first.status, 0) << first.err;
    {
        auto store = engine::SettingsStore::Open(data / "settings.db");
        EXPECT_EQ(store->GetInt("PPKey_UserLevel", -1), 1);
        EXPECT_EQ(store->GetInt("PPKey_IsNewUser", -1), 1);
        EXPECT_EQ(store->GetInt("PPKey_PassedBigMapIndex", 0), -1);
        EXPECT_NE(store->GetString("PPKey_UnlockedWeaponIds"), "");
        // Progress made between the runs: the second run must load it to save it back.
        store->SetInt("PPKey_UserLevel", 7);
        store->SetInt("DiamondCount", 55);
    }
    Outcome second = Redoubt(args);
    ASSERT_EQ(second.status, 0) << second.err;
    auto store = engine::SettingsStore::Open(data / "settings.db");
    EXPECT_EQ(store->GetInt("PPKey_UserLevel", -1), 7);
    EXPECT_EQ(store->GetInt("DiamondCount", -1), 55);
}

// What the start-up sends the analytics SDK and the platform bridge, in its order: a first start on an empty
// data folder, then a second run that starts from the profile the first one saved and hears the platform's
// answer to the advertising-identifier request.
TEST_F(RedoubtTest, StartUpSendsItsReportsInOrderAndTheNextRunReportsTheSavedProfile) {
    const fs::path data = dir_ / "data";
    const std::string args = "--frames 3 --data-dir '" + data.string() + "'";
    const std::string key = "00112233445566778899aabb";
    const std::string env = "REDOUBT_ANALYTICS_APP_KEY=" + key;
#ifdef NDEBUG
    const std::string sdkLogging = "false";
#else
    const std::string sdkLogging = "true";
#endif
    // The analytics SDK's text maps come in key order.
    auto analyticsOf = [&](int level, int diamonds) {
        const std::string lev = std::to_string(level);
        const std::string place = R"("scene_id":"0","scene_lev":"0","score":"0"}})";
        return std::vector<std::string>{
            R"({"call":"start","appKey":")" + sdk::Analytics::KeyFingerprint(key) +
                R"(","channel":"banana"})",
            R"({"call":"debugLog","enabled":)" + sdkLogging + "}",
            R"({"call":"userLevel","level":)" + lev + "}",
            R"({"call":"event","name":"gt_module_conversion","params":{"lev":")" + lev +
                R"(","module_id":"1","module_name":"初始化",)" + place,
            R"({"call":"event","name":"gt_init_info","params":{"coin_left":")" + std::to_string(diamonds) +
                R"(","coin_type":"钻石","lev":")" + lev + R"(",)" + place,
        };
    };
    // The bridge's event JSON keeps the header first, then the pairs.
    auto bridgeOf = [&](int level, int diamonds) {
        const std::string lev = std::to_string(level);
        const std::string header =
            R"({\"lev\":)" + lev +
            R"(,\"scene_id\":0,\"scene_lev\":0,\"max_scene_lev\":0,\"max_score_id\":0,\"score\":0,)";
        return std::vector<std::string>{
            R"({"method":"getConfigVersion","args":["cfg_ver","A"],"result":"A"})",
            R"({"method":"getConfigVersion","args":["cfg_ver","A"],"result":"A"})",
            R"({"method":"onGameReady","args":[]})",
            R"({"method":"setCustomHeader","args":[)" + lev + ",0,0]}",
            R"({"method":"logEvent","args":["gt_module_conversion",")" + header +
                R"(\"module_id\":\"1\",\"module_name\":\"初始化\"}"]})",
            R"({"method":"logEvent","args":["gt_init_info",")" + header +
                R"(\"coin_type\":\"钻石\",\"coin_left\":)" + std::to_string(diamonds) + R"(}"]})",
        };
    };

    Outcome first = Redoubt(args, env);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(Lines(data / "analytics.jsonl"), analyticsOf(1, 0));
    EXPECT_EQ(Lines(data / "bridge.jsonl"), bridgeOf(1, 0));
    EXPECT_EQ(Read(data / "analytics.jsonl").find(key), std::string::npos) << "the key is never written";
    {
        // Progress made between the runs: the second run reports it from the saved profile.
        auto store = engine::SettingsStore::Open(data / "settings.db");
        store->SetInt("PPKey_UserLevel", 7);
        store->SetInt("DiamondCount", 55);
    }
    const size_t analyticsLines = Lines(data / "analytics.jsonl").size();
    const size_t bridgeLines = Lines(data / "bridge.jsonl").size();
    // This time the platform answers the advertising-identifier request after the first frame: the ads
    // preload after the start-up's reports.
    Outcome second =
        Redoubt(args + R"( --bridge-message '{"method":"requestIDFA","params":"authorized"}')", env);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(Lines(data / "analytics.jsonl", analyticsLines), analyticsOf(7, 55));
    std::vector<std::string> bridge = bridgeOf(7, 55);
    for (const char* method : {"loadInterstitial", "loadRewardedVideo", "loadBanner"})
        bridge.push_back(std::string(R"({"method":")") + method + R"(","args":[]})");
    EXPECT_EQ(Lines(data / "bridge.jsonl", bridgeLines), bridge);
}

}  // namespace

TEST_F(RedoubtTest, BridgeMessagesArriveAfterTheFirstFrameInOrderAndAMalformedOneChangesNothing) {
    const fs::path data = dir_ / "data";
    Outcome run = Redoubt("--frames 60 --data-dir '" + data.string() +
                          "' --bridge-message 'not json' --bridge-message "
                          "'{\"method\":\"OnLogin\",\"params\":\"{\\\"token\\\":\\\"s3cret-token\\\"}\"}' "
                          "--bridge-message '{\"method\":\"requestIDFA\",\"params\":\"authorized\"}'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string log = run.out + run.err;
    const auto refused = log.find("refused a message that is not a JSON object");
    const auto login = log.find("OnMessage:OnLogin");
    const auto idfa = log.find("OnMessage:requestIDFA");
    ASSERT_NE(refused, std::string::npos) << log;
    EXPECT_LT(refused, login);
    EXPECT_LT(login, idfa);
    EXPECT_EQ(log.find("s3cret-token"), std::string::npos) << "a message's params are never logged";
    const std::string bridge = Read(data / "bridge.jsonl");
    EXPECT_NE(bridge.find("\"loadRewardedVideo\""), std::string::npos) << "the answer preloads the ads";

    EXPECT_NE(Redoubt("--frames 1 --bridge-message=").status, 0) << "an empty message is a bad flag";
}
