#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/AppConfig.h"
#include "engine/core/Log.h"
#include "engine/scene/Time.h"
#include "engine/template/SceneLoader.h"
#include "game/data/DataCheck.h"

namespace {

/// The scene the game boots into.
constexpr const char* kBootScene = "Scenes/Boot";

void PrintSummary(engine::App& app, int frames) {
    engine::SceneManager& scenes = app.Loop().Scenes();
    std::string names;
    int loaded = 0;
    for (engine::Scene* scene : scenes.Scenes()) {
        if (!scene->IsLoaded()) continue;
        names += (loaded++ ? ", " : "") + scene->Name();
    }
    std::printf("frames %d, game time %.2f s, nodes alive %d, scenes loaded %d (%s), seed %u\n", frames,
                engine::Time::GameTimeAsDouble(), scenes.NodeCount(), loaded, names.c_str(), app.Seed());
}

std::string Usage() {
    return engine::AppConfig::Usage() +
           "  --check-data  verify every cross-reference of the shipped game data and exit\n";
}

}  // namespace

int main(int argc, char** argv) {
    // "--check-data" is the game's own flag: the engine's parser never sees it.
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool checkData = std::erase(args, std::string("--check-data")) > 0;
    std::string error;
    auto config = engine::AppConfig::Parse(args, error);
    if (!config) {
        std::fprintf(stderr, "redoubt: %s\n%s", error.c_str(), Usage().c_str());
        return 2;
    }
    if (config->showHelp) {
        std::printf("%s", Usage().c_str());
        return 0;
    }
    if (config->assetsRoot.empty()) config->assetsRoot = REDOUBT_SOURCE_DIR "/assets";
    if (!config->headless) engine::Log::Warning("This build has no window: running headless");

    engine::App app(*config);
    if (checkData) {
        const int problems = game::DataCheck::CheckShippedData(std::cout);
        std::printf("data check: %d problem%s\n", problems, problems == 1 ? "" : "s");
        return problems == 0 ? 0 : 1;
    }
    engine::SceneLoader::LoadSceneAsync(kBootScene, false);
    int frames = app.Run();
    app.Quit();
    PrintSummary(app, frames);
    return 0;
}
