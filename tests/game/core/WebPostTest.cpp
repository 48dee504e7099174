/*
 * Posts a form to a local address where the request is expected to fail, then checks that the
 * failure callback runs, that success does not, and that the log names the fields without their
 * values.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/core/GameHelper.h"

namespace game {
namespace {

class Host : public engine::ComponentOf<Host> {};

TEST(WebPostTest, FailureReachesTheCallerAndNoFieldValueIsLogged) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("redoubt-webpost-" + std::to_string(::getpid()));
    engine::AppConfig config;
    config.dataDir = dir;
    config.inMemorySettings = true;
    config.seed = 1;
    {
        // The inner block destroys the app before its data directory is removed below.
        engine::App app(config);
        engine::LogCapture log;
        auto* host = engine::Node::Create("host")->AddComponent<Host>();
        std::string error;
        bool succeeded = false;
        // An empty failure text is stored as "?", because the loop below takes a non-empty string
        // as its sign to stop.
        host->StartRoutine(GameHelper::WebPost(
            "http://127.0.0.1:1/report", {{"token", "secret-value-123"}, {"user", "someone"}},
            [&](const std::string&) { succeeded = true; },
            [&](const std::string& text) { error = text.empty() ? "?" : text; }));
        // Limits the wait in real time; if nothing arrives, error stays empty and the first
        // expectation fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (error.empty() && std::chrono::steady_clock::now() < deadline) {
            app.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(log.Contains("token, user"));
        EXPECT_FALSE(log.Contains("secret-value-123"));
        EXPECT_FALSE(log.Contains("someone"));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game
