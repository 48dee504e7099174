#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/App.h"
#include "engine/core/Log.h"

namespace benchsupport {

/// The headless app of a benchmark's set-up, in a data folder of its own under the temporary folder
/// (emptied first, removed at the end), with settings in memory, seed 1 and the console log off, so a
/// measurement neither reads what an earlier run left nor prints while it runs. With `withAssets` it reads
/// the shipped assets. `Close()` ends the app and removes the folder where the set-up's own teardown needs
/// it; the destructor does it otherwise.
class ScratchApp {
public:
    ScratchApp(const std::string& folder, bool withAssets)
        : dir_(std::filesystem::temp_directory_path() / folder) {
        std::filesystem::remove_all(dir_);
        engine::AppConfig config;
        config.dataDir = dir_;
        config.inMemorySettings = true;
        config.seed = 1;
        if (withAssets) config.assetsRoot = std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets";
        engine::Log::SetConsoleEnabled(false);
        app_ = std::make_unique<engine::App>(config);
    }
    ~ScratchApp() { Close(); }
    ScratchApp(const ScratchApp&) = delete;
    ScratchApp& operator=(const ScratchApp&) = delete;

    void Close() {
        if (!app_) return;
        app_.reset();
        std::filesystem::remove_all(dir_);
    }
    engine::App* operator->() const { return app_.get(); }
    engine::App& operator*() const { return *app_; }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::App> app_;
};

}  // namespace benchsupport
