#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/SettingsStore.h"
#include "sdk/Analytics.h"
#include "tests/engine/store/ReadOnlyFile.h"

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
    void TearDown() override {
        testsupport::MakeWritable(dir_ / "data" / "settings.db");
        fs::remove_all(dir_);
    }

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

    /// The lines of an output that are not debug lines.
    static std::vector<std::string> Said(const std::string& output) {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (!line.starts_with("[debug]")) lines.push_back(line);
        return lines;
    }

    /// Every row of a settings store's file, key to value as SQL text. The connection only reads; it opens
    /// for writing so that, as the last one, it takes its journal files with it when it closes.
    static std::map<std::string, std::string> Rows(const fs::path& file) {
        std::map<std::string, std::string> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_exec(
                db, "SELECT key, quote(value) FROM settings",
                [](void* out, int, char** values, char**) {
                    (*static_cast<std::map<std::string, std::string>*>(out))[values[0]] = values[1];
                    return 0;
                },
                &rows, nullptr);
        }
        sqlite3_close(db);
        return rows;
    }

    /// A data folder holding a played profile: a first start, then progress made as a player would.
    fs::path PlayedProfile() {
        const fs::path data = dir_ / "data";
        EXPECT_EQ(Redoubt("--frames 2 --data-dir '" + data.string() + "'").status, 0);
        auto store = engine::SettingsStore::Open(data / "settings.db");
        store->SetInt("DiamondCount", 500);
        store->SetInt("PPKey_UserLevel", 7);
        store->SetInt("PPKey_PassedBigMapIndex", 2);
        store->SetString("PPKey_UnlockedWeaponIds", "[1003,1004,1010]");
        return data;
    }

    /// Starts the game in the background, as Redoubt() runs it, with the arguments one by one; Finish
    /// collects it.
    pid_t Start(const std::vector<std::string>& args) {
        const std::string home = (dir_ / "home").string(), xdg = (dir_ / "xdg").string();
        const std::string out = (dir_ / "out.txt").string(), err = (dir_ / "err.txt").string();
        const std::string program = REDOUBT_BINARY_DIR "/app/redoubt";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::unsetenv("REDOUBT_ASSETS");
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
                ::_exit(126);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        return pid;
    }

    /// Waits for a game Start() began to end (at most a minute, then it is killed and the status is -1).
    Outcome Finish(pid_t pid) {
        int raw = 0;
        bool ended = WaitFor([&] { return ::waitpid(pid, &raw, WNOHANG) == pid; }, 60.0);
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
        }
        return {ended && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(dir_ / "out.txt"),
                Read(dir_ / "err.txt")};
    }

    /// Polls the condition until it holds or the seconds have passed; true when it held.
    static bool WaitFor(const std::function<bool()>& condition, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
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
        EXPECT_NE(run.out.find("~/.local/share/redoubt"), std::string::npos) << "the default data folder";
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

// The check reads the tables of the assets folder a run would use: the flag's, else the environment's.
TEST_F(RedoubtTest, CheckDataReadsTheAssetsFolderInUse) {
    fs::create_directories(dir_ / "empty");
    const std::string empty = "'" + (dir_ / "empty").string() + "'";
    for (const auto& [args, env] : std::vector<std::pair<std::string, std::string>>{
             {"--assets " + empty, ""}, {"", "REDOUBT_ASSETS=" + empty}}) {
        Outcome run = Redoubt("--check-data " + args, env);
        EXPECT_EQ(run.status, 1) << args << env;
        EXPECT_NE(run.out.find("resource not found"), std::string::npos) << run.out;
    }
}

// The measurements table of README.md names every program `make bench` builds (one a source of bench/).
TEST_F(RedoubtTest, TheReadmeNamesEveryBenchmarkProgram) {
    const std::string readme = Read(REDOUBT_SOURCE_DIR "/README.md");
    int programs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(REDOUBT_SOURCE_DIR "/bench")) {
        const fs::path& file = entry.path();
        if (file.extension() != ".cpp" || !file.stem().string().starts_with("bench_")) continue;
        ++programs;
        EXPECT_NE(readme.find("| `" + file.stem().string() + "` |"), std::string::npos) << file.stem();
    }
    EXPECT_GT(programs, 0);
}

// `make play` shows its build's progress through scripts/build-progress.sh: a later run writes a fresh
// log and keeps the one before; a failure prints the log and where it is kept.
TEST_F(RedoubtTest, TheBuildLogKeepsThePreviousRun) {
    const fs::path log = dir_ / "build" / "play-build.log";
    auto progress = [&](const std::string& command) {
        const std::string line = REDOUBT_SOURCE_DIR "/scripts/build-progress.sh '" + log.string() + "' " +
                                 command + " >'" + (dir_ / "shown.txt").string() + "' 2>&1";
        const int raw = std::system(line.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(progress("echo first"), 0);
    EXPECT_EQ(progress("echo second"), 0);
    EXPECT_EQ(Read(log), "second\n");
    EXPECT_EQ(Read(dir_ / "build" / "play-build.previous.log"), "first\n");
    EXPECT_EQ(progress("sh -c 'echo broken; exit 3'"), 3);
    EXPECT_EQ(Read(dir_ / "shown.txt"),
              "broken\nfailed (exit status 3); the whole output is in " + log.string() + "\n");
    EXPECT_EQ(Read(dir_ / "build" / "play-build.previous.log"), "second\n");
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
    // A script that is a folder or no file at all is said as such, not as a malformed text.
    const std::vector<std::pair<fs::path, std::string>> notAFile = {
        {dir_, ": is a folder, not an input script"}, {dir_ / "none.json", ": no such file"}};
    for (const auto& [file, said] : notAFile) {
        Outcome run = Redoubt("--input-script '" + file.string() + "'" + data);
        EXPECT_EQ(run.status, 2) << file;
        EXPECT_EQ(Said(run.err), std::vector<std::string>{"redoubt: " + file.string() + said});
    }

    std::ofstream(dir_ / "good.json") << R"({"steps": [{"key": "Escape"}, {"tap": [540, 960]}]})";
    const fs::path dump = dir_ / "ui.jsonl";
    Outcome good = Redoubt("--input-script '" + (dir_ / "good.json").string() + "' --ui-dump '" +
                           dump.string() + "'" + data);
    EXPECT_EQ(good.status, 0) << good.err;
    // The boot scene has no canvas: the line is still written, with no widget.
    EXPECT_EQ(Read(dump), "{\"scene\":\"Boot\",\"widgets\":[]}\n");
}

}  // namespace

namespace {

// The input-script example of engine/README.md plays on the shipped boot scene as it stands: every wait is
// met, every node it names is there, and the run goes on to its last frame.
TEST_F(RedoubtTest, TheEngineReadmeInputScriptExamplePlays) {
    const std::string readme = Read(REDOUBT_SOURCE_DIR "/engine/README.md");
    const auto section = readme.find("Input scripts (");
    ASSERT_NE(section, std::string::npos);
    const std::string fence = "```json\n";
    const auto begin = readme.find(fence, section);
    ASSERT_NE(begin, std::string::npos);
    const auto end = readme.find("```", begin + fence.size());
    ASSERT_NE(end, std::string::npos);
    const fs::path script = dir_ / "example.json";
    std::ofstream(script) << readme.substr(begin + fence.size(), end - begin - fence.size());

    // 50 s of game time: longer than every wait of the example may last, so a wait never met is said.
    Outcome run = Redoubt("--frames 3000 --input-script '" + script.string() + "' --data-dir '" +
                          (dir_ / "data").string() + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ((run.out + run.err).find("Input script " + script.string()), std::string::npos)
        << "a wait timed out or a node was missing:\n"
        << run.err;
    EXPECT_NE(run.out.find("frames 3000,"), std::string::npos) << run.out;
}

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

/// Frames enough that only a signal ends the run.
const std::string kForever = "2000000000";

/// Starts a first start in the data folder and waits until its start-up has made the profile (its last
/// start-up report reached the bridge's trace), which reaches the file only when the run ends.
class EndingTest : public RedoubtTest {
protected:
    pid_t StartFirstStart(const fs::path& data) {
        const pid_t pid = Start({"--frames", kForever, "--data-dir", data.string()});
        EXPECT_TRUE(WaitFor(
            [&] { return Read(data / "bridge.jsonl").find("gt_init_info") != std::string::npos; }, 60.0))
            << "the start-up never reported";
        return pid;
    }
};

// SIGTERM and SIGINT end the run as the game's own quit: the first start's profile, made before the signal
// and pending until the end, reaches the file; the store closes with its journal; one line names the
// signal; the status is the shell's 128 + the signal.
TEST_F(EndingTest, ASignalIsAQuitThatSavesTheProfileAndLeavesNoJournal) {
    for (const auto& [signal, name] :
         std::vector<std::pair<int, std::string>>{{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        const fs::path data = dir_ / name;
        const pid_t pid = StartFirstStart(data);
        ::kill(pid, signal);
        Outcome run = Finish(pid);
        EXPECT_EQ(run.status, 128 + signal);
        const std::vector<std::string> said = Said(run.err);
        ASSERT_EQ(said.size(), 1u) << run.err;
        EXPECT_EQ(said[0],
                  "redoubt: " + name +
                      ": the run ends as a quit, saving the profile (a second signal ends it at once)");
        EXPECT_NE(run.out.find("start-up: languages"), std::string::npos) << "the summary: " << run.out;
        for (const char* side : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(data / ("settings.db" + std::string(side)))) << side;
        const std::map<std::string, std::string> rows = Rows(data / "settings.db");
        EXPECT_GT(rows.size(), 60u) << "the whole first-start profile";
        EXPECT_EQ(rows.count("PPKey_UserLevel") ? rows.at("PPKey_UserLevel") : "", "1");
        EXPECT_EQ(rows.count("PPKey_IsNewUser") ? rows.at("PPKey_IsNewUser") : "", "1");
    }
}

// A second signal while the exit runs ends the process at once: here the exit's save waits on a file
// another writer holds, which it would do for seconds, and the second signal's status shows it cut it.
TEST_F(EndingTest, ASecondSignalDuringTheExitEndsAtOnce) {
    const fs::path data = dir_ / "data";
    const pid_t pid = StartFirstStart(data);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2((data / "settings.db").c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    ::kill(pid, SIGTERM);
    EXPECT_TRUE(
        WaitFor([&] { return Read(dir_ / "err.txt").find("redoubt: SIGTERM") != std::string::npos; }, 60.0));
    ::kill(pid, SIGINT);
    Outcome run = Finish(pid);
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    EXPECT_EQ(run.status, 128 + SIGINT) << "ended by the second signal, not at the end of the first's exit";
    const std::vector<std::string> said = Said(run.err);
    ASSERT_EQ(said.size(), 2u) << run.err;
    EXPECT_EQ(said[1], "redoubt: a second signal: ending at once");
    EXPECT_EQ(run.out.find("frames "), std::string::npos) << "no summary: the exit never got there";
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
    Outcome run =
        Redoubt("--frames 60 --data-dir '" + data.string() +
                "' --bridge-message 'not json' --bridge-message "
                "'{\"method\":\"OnLogin\",\"params\":\"{\\\"token\\\":\\\"s3cret-token\\\"}\"}' "
                "--bridge-message "
                "'{\"method\":\"requestIDFA\",\"params\":\"6D92078A-8246-4BA4-AE5B-76104861E7DC\"}'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string log = run.out + run.err;
    const auto refused = log.find("refused a message that is not a JSON object");
    const auto login = log.find("OnMessage:OnLogin");
    const auto idfa = log.find("OnMessage:requestIDFA");
    ASSERT_NE(refused, std::string::npos) << log;
    EXPECT_LT(refused, login);
    EXPECT_LT(login, idfa);
    EXPECT_EQ(log.find("s3cret-token"), std::string::npos) << "a message's params are never logged";
    EXPECT_EQ(log.find("6D92078A"), std::string::npos) << "nor an identifier the platform passes";
    EXPECT_LT(idfa, log.find("Request idfa answered: the ads preload")) << "the outcome is";
    const std::string bridge = Read(data / "bridge.jsonl");
    EXPECT_NE(bridge.find("\"loadRewardedVideo\""), std::string::npos) << "the answer preloads the ads";

    EXPECT_NE(Redoubt("--frames 1 --bridge-message=").status, 0) << "an empty message is a bad flag";
}

namespace {

/// One way a shipped table can be damaged, and what the run must say about it.
struct DamagedTable {
    const char* name;
    const char* file;
    std::function<void(const fs::path&)> damage;
    const char* said;
};

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A static table that cannot be read stops the start-up at once: the run says in one line which table and
// where, exits with status 1 before anything plays, and the stored profile keeps every key as it was (no
// default is written over it).
TEST_F(RedoubtTest, ADamagedTableEndsTheStartUpAndTheStoredProfileKeepsEveryKey) {
    const std::vector<DamagedTable> cases = {
        {"truncated", "Weapons_A.json",
         [](const fs::path& f) {
             const std::string text = Read(f);
             WriteText(f, text.substr(0, text.size() / 2));
         },
         "failed: Datas/Weapons_A: malformed JSON at byte"},
        {"replaced by {}", "BuffData.json", [](const fs::path& f) { WriteText(f, "{}"); },
         "failed: Datas/BuffData: unexpected value: type must be array, but is object"},
        {"missing", "TalentInfo.json", [](const fs::path& f) { fs::remove(f); },
         "failed: Datas/TalentInfo: resource not found"},
        {"a missing text catalogue", "texts.json", [](const fs::path& f) { fs::remove(f); },
         "failed: Datas/texts: resource not found"},
        {"a wrong-typed field", "BuffData.json",
         [](const fs::path& f) {
             std::string text = Read(f);
             const std::string field = "\"Duration\": -1";
             const auto at = text.find(field);
             ASSERT_NE(at, std::string::npos) << "the first buff has a duration";
             text.replace(at, field.size(), "\"Duration\": \"long\"");
             WriteText(f, text);
         },
         "failed: Datas/BuffData: unexpected value at '[0].Duration': type must be number, but is string"},
    };
    const fs::path played = PlayedProfile();
    const std::map<std::string, std::string> before = Rows(played / "settings.db");
    const std::string analytics = Read(played / "analytics.jsonl"), bridge = Read(played / "bridge.jsonl");
    ASSERT_EQ(before.at("DiamondCount"), "500");
    ASSERT_GT(before.size(), 60u) << "the first start saved the whole profile";

    for (const DamagedTable& table : cases) {
        SCOPED_TRACE(table.name);
        const fs::path assets = dir_ / "assets", data = dir_ / "case";
        fs::remove_all(assets);
        fs::remove_all(data);
        fs::copy(REDOUBT_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
        fs::copy(played, data, fs::copy_options::recursive);
        table.damage(assets / "Datas" / table.file);

        Outcome run =
            Redoubt("--frames 30 --assets '" + assets.string() + "' --data-dir '" + data.string() + "'");
        EXPECT_EQ(run.status, 1);
        const std::vector<std::string> said = Said(run.err);
        ASSERT_EQ(said.size(), 1u) << run.err;
        EXPECT_NE(said[0].find(table.said), std::string::npos) << said[0];
        EXPECT_EQ(run.out, "") << "no summary: the game never played";
        EXPECT_EQ(Read(data / "analytics.jsonl"), analytics) << "no step after the failed one ran";
        EXPECT_EQ(Read(data / "bridge.jsonl"), bridge);
        EXPECT_EQ(Rows(data / "settings.db"), before);
    }
}

// A settings file that takes no write (read-only, or held by another writer) is a data folder that cannot
// be used: one line naming the file, why, and that the run stops; status 1 before the game plays, the save
// untouched and no journal left beside it.
TEST_F(RedoubtTest, AStoreThatTakesNoWriteEndsTheRunBeforeTheGamePlays) {
    const fs::path data = PlayedProfile();
    const fs::path file = data / "settings.db";
    const std::map<std::string, std::string> before = Rows(file);
    const std::string bridge = Read(data / "bridge.jsonl");

    struct Case {
        const char* name;
        std::function<bool()> hold;  // false: cannot be set up here
        std::function<void()> release;
        const char* reason;
    };
    sqlite3* writer = nullptr;
    const std::vector<Case> cases = {
        {"read-only", [&] { return testsupport::MakeReadOnly(file); },
         [&] { testsupport::MakeWritable(file); }, "attempt to write a readonly database"},
        {"locked by another writer",
         [&] {
             return sqlite3_open_v2(file.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                    sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
         },
         [&] {
             sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
             sqlite3_close(writer);
             writer = nullptr;
         },
         "database is locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.hold()) {
            c.release();
            // Only a file system or a process without the immutable attribute cannot make a file read-only.
            EXPECT_STREQ(c.name, "read-only") << "cannot set the case up here";
            continue;
        }
        Outcome run = Redoubt("--frames 30 --data-dir '" + data.string() + "'");
        c.release();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Said(run.err),
                  std::vector<std::string>{"[error] Settings store: cannot write " + file.string() + ": " +
                                           c.reason + "; the run stops: nothing it changed could be saved"})
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Read(data / "bridge.jsonl"), bridge) << "the game never started";
        for (const char* side : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(data / ("settings.db" + std::string(side)))) << side;
        EXPECT_EQ(Rows(file), before);
    }
}

}  // namespace
