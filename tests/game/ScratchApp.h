#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/App.h"

namespace game::test {

/// A headless application over a fresh data folder named after the running test (memory-only settings,
/// seed 1); the folder is removed with the returned guard.
struct ScratchApp {
    ScratchApp() {
        dir = std::filesystem::temp_directory_path() /
              ("redoubt-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        engine::AppConfig config;
        config.dataDir = dir;
        config.inMemorySettings = true;
        config.seed = 1;
        app = std::make_unique<engine::App>(config);
    }
    ~ScratchApp() {
        app.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<engine::App> app;
};

}  // namespace game::test
