#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "engine/app/App.h"
#include "engine/app/AppConfig.h"
#include "engine/core/Log.h"

namespace fuzz {

/// A fresh folder in the temporary directory for one fuzz process, removed when the process ends.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("redoubt-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return path;
    }();
    return folder;
}

/// Replaces the file's content with the bytes.
inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Stops the run with a report: libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

/// Log lines are expected by the thousand; keep the console quiet.
inline void QuietLog() {
    engine::Log::SetConsoleEnabled(false);
}

/// A headless App over scratch folders (memory-only settings, seed 1) whose assets root holds an empty
/// `assetsFolder`, where the target writes its inputs.
inline std::unique_ptr<engine::App> ScratchApp(const char* assetsFolder) {
    engine::AppConfig config;
    config.dataDir = ScratchFolder() / "data";
    config.assetsRoot = ScratchFolder() / "assets";
    config.inMemorySettings = true;
    config.seed = 1;
    std::filesystem::create_directories(config.assetsRoot / assetsFolder);
    return std::make_unique<engine::App>(config);
}

/// Copies the project's layer names (assets/Settings/Layers.json) into the scratch assets root, so what a
/// target builds sits on the layers the game casts on. Call before `ScratchApp`.
inline void CopyProjectLayers() {
    const std::filesystem::path layers = ScratchFolder() / "assets" / "Settings" / "Layers.json";
    std::filesystem::create_directories(layers.parent_path());
    std::filesystem::copy_file(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets" / "Settings" / "Layers.json",
                               layers, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace fuzz
