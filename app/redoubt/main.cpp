#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/AppConfig.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Time.h"
#include "engine/template/SceneLoader.h"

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

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto config = engine::AppConfig::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!config) {
        std::fprintf(stderr, "redoubt: %s\n%s", error.c_str(), engine::AppConfig::Usage().c_str());
        return 2;
    }
    if (config->showHelp) {
        std::printf("%s", engine::AppConfig::Usage().c_str());
        return 0;
    }
    if (config->assetsRoot.empty()) config->assetsRoot = REDOUBT_SOURCE_DIR "/assets";
    if (!config->headless) engine::Log::Warning("This build has no window: running headless");

    engine::App app(*config);
    engine::SceneLoader::LoadSceneAsync(kBootScene, false);
    int frames = app.Run();
    app.Quit();
    PrintSummary(app, frames);
    return 0;
}
