// A run ended by a signal, as a terminal's Ctrl-C or the system's SIGTERM ends it.
#include <signal.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/app/RedoubtRun.h"

using namespace apptest;

namespace {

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

}  // namespace
