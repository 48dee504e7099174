// What asking for a scene load costs the frame that asks: the call only checks the file and creates the
// scene, so it costs the same for 10 nodes as for 10,000; the read, parse and build run in the load's own
// frames (BM_LoadSceneWhole10k is the whole load at once, for scale).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"

namespace {

namespace fs = std::filesystem;

/// An assets root holding "Scenes/Big": `nodes` roots of one node each.
fs::path WriteScene(int nodes) {
    fs::path root = fs::temp_directory_path() / ("redoubt-bench-scene-" + std::to_string(::getpid()));
    fs::create_directories(root / "Scenes");
    std::ofstream out(root / "Scenes" / "Big.json");
    out << R"({"nodes": [)";
    for (int i = 0; i < nodes; ++i) {
        out << (i ? "," : "") << R"({"name": "n)" << i << R"(", "position": [1, 2, 3], "tag": "Prop"})";
    }
    out << "]}";
    return root;
}

void LoadAsync(benchmark::State& state, bool whole) {
    engine::Log::SetConsoleEnabled(false);
    fs::path root = WriteScene(static_cast<int>(state.range(0)));
    engine::Resources::SetRoot(root);
    engine::FrameLoop loop;
    loop.MakeCurrent();
    for (auto _ : state) {
        if (whole) {
            benchmark::DoNotOptimize(engine::SceneLoader::LoadScene("Big", true));
        } else {
            benchmark::DoNotOptimize(engine::SceneLoader::LoadSceneAsync("Big"));
        }
        state.PauseTiming();
        for (engine::Scene* scene : loop.Scenes().Scenes()) {
            if (scene->Name() == "Big") engine::SceneLoader::UnloadScene(scene);
        }
        loop.Step();
        state.ResumeTiming();
    }
    fs::remove_all(root);
}

void BM_LoadSceneAsyncCall(benchmark::State& state) {
    LoadAsync(state, false);
}
BENCHMARK(BM_LoadSceneAsyncCall)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneWhole10k(benchmark::State& state) {
    LoadAsync(state, true);
}
BENCHMARK(BM_LoadSceneWhole10k)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
