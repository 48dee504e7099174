#pragma once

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
#include "tests/engine/store/ReadOnlyFile.h"

/// The game executable run as a player would, in a scratch folder of its own.
namespace apptest {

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

}  // namespace apptest
