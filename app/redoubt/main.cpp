#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/AppConfig.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Time.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/UserFiles.h"
#include "engine/template/SceneLoadOperation.h"
#include "engine/template/SceneLoader.h"
#include "engine/ui/UiDump.h"
#include "game/ai/AIGraphCheck.h"
#include "game/boot/BattleDriver.h"
#include "game/boot/GameLauncher.h"
#include "game/boot/GameLoader.h"
#include "game/data/DataCheck.h"
#include "game/data/profile/UserData.h"
#include "game/world/WorldDataCheck.h"
#include "sdk/Activity.h"
#include "sdk/PublisherBridge.h"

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
    std::string steps;
    for (const std::string& step : game::GameLauncher::StepsRun())
        steps += (steps.empty() ? "" : ", ") + step;
    std::printf("frames %d, game time %.2f s, nodes alive %d, scenes loaded %d (%s), seed %u, start-up: %s\n",
                frames, engine::Time::GameTimeAsDouble(), scenes.NodeCount(), loaded, names.c_str(),
                app.Seed(), steps.empty() ? "none" : steps.c_str());
}

/// What the game's own flags set.
struct GameOptions {
    bool checkData = false;
    /// The map of a headless battle ("--battle"), none for the normal run.
    std::optional<int> battleMap;
    game::BattleDriver::Autoplay autoplay = game::BattleDriver::Autoplay::Win;
    /// Publisher-protocol messages the platform sends after the first frame, in order.
    std::vector<std::string> bridgeMessages;
};

/// The game's flags, read by the engine's parser with its own.
std::vector<engine::CommandLineFlag> GameFlags(GameOptions& options) {
    return {
        engine::CommandLineFlag::Switch(
            "--check-data",
            "verify every cross-reference of the game data (the tables of the assets folder in use) and exit",
            options.checkData),
        {"--battle", "", engine::CommandLineFlag::Takes::Value, "<map>",
         "play one battle of the map with this id headless (the player played by --autoplay), print its "
         "line and exit; --frames caps the battle (default 216000, an hour of game time)",
         [&options](const std::string& text) {
             try {
                 size_t used = 0;
                 const int id = std::stoi(text, &used);
                 if (used != text.size()) return false;
                 options.battleMap = id;
                 return true;
             } catch (const std::exception&) {
                 return false;
             }
         }},
        {"--autoplay", "", engine::CommandLineFlag::Takes::Value, "win|lose|relive",
         "how --battle plays the player: win (default), lose (dies in the first wave and declines the "
         "relive) or relive (dies once, relives, then wins)",
         [&options](const std::string& text) {
             auto mode = game::BattleDriver::ParseAutoplay(text);
             if (!mode) return false;
             options.autoplay = *mode;
             return true;
         }},
        {"--bridge-message", "", engine::CommandLineFlag::Takes::Value, "<json>",
         "after the first frame, the platform sends this message to the game (repeatable, in order)",
         [&options](const std::string& json) {
             if (json.empty()) return false;
             options.bridgeMessages.push_back(json);
             return true;
         }},
    };
}

/// The signal that asked the run to end; 0 while none has.
volatile std::sig_atomic_t endingSignal = 0;

/// A terminal's Ctrl-C and the system's SIGTERM end a run the way the player's own quit does: the frame in
/// progress finishes, then the game loses the focus and quits, saving as it goes. A second signal while
/// that runs (a save stuck on a locked file, say) ends the process at once.
extern "C" void OnEndingSignal(int signal) {
    if (endingSignal != 0) {
        static constexpr char kAtOnce[] = "redoubt: a second signal: ending at once\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kAtOnce, sizeof kAtOnce - 1);
        ::_exit(128 + signal);
    }
    endingSignal = signal;
}

void CatchEndingSignals() {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

const char* SignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

/// Steps the frames until the count, a quit request or a signal; the platform's messages of the command
/// line arrive once the first frame has run.
int RunFrames(engine::App& app, int frames, const std::vector<std::string>& bridgeMessages) {
    int stepped = 0;
    while (stepped < frames && !engine::Application::QuitRequested() && endingSignal == 0) {
        app.Step();
        if (++stepped == 1)
            for (const std::string& json : bridgeMessages)
                sdk::Activity::Current().Bridge().DeliverJson(json);
    }
    return stepped;
}

/// The headless battle of --battle: the boot runs until the game has started, then the driver plays the
/// map's battle until it is decided (or the frames run out), leaves it and unloads its scene. Returns the
/// battle's frames; error is set when no battle could start.
int RunBattle(engine::App& app, const GameOptions& options, int maxFrames, std::string& line,
              std::string& error) {
    for (int boot = 0; boot < 600 && !game::GameLauncher::IsStarted; ++boot) {
        app.Step();
        if (!game::GameLoader::StartUpFailure.empty()) return 0;
    }
    if (!game::GameLauncher::IsStarted) {
        error = "the game did not start";
        return 0;
    }
    auto* driver = engine::Node::Create("BattleDriver")->AddComponent<game::BattleDriver>();
    driver->Mode = options.autoplay;
    if (!driver->StartBattle(*options.battleMap, error)) return 0;
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    while (frames < maxFrames && driver->Result() == game::BattleDriver::Outcome::Undecided &&
           !engine::Application::QuitRequested() && endingSignal == 0) {
        app.Step();
        ++frames;
    }
    driver->LeaveBattle();
    app.Step();
    app.Step();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    line = driver->Summary(frames, wall);
    return driver->Result() == game::BattleDriver::Outcome::Undecided ? -frames - 1 : frames;
}

}  // namespace

int main(int argc, char** argv) {
    GameOptions options;
    const std::vector<engine::CommandLineFlag> gameFlags = GameFlags(options);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto config = engine::AppConfig::Parse(args, error, gameFlags);
    if (!config) {
        std::fprintf(stderr, "redoubt: %s\n%s", error.c_str(), engine::AppConfig::Usage(gameFlags).c_str());
        return 2;
    }
    if (config->showHelp) {
        std::printf("%s", engine::AppConfig::Usage(gameFlags).c_str());
        return 0;
    }
    if (!config->assetsRoot.empty()) engine::Resources::SetRoot(config->assetsRoot);
    if (options.checkData) {
        // Reads the shipped data only: no data folder, no settings store.
        int problems = game::DataCheck::CheckShippedData(std::cout);
        problems += game::WorldDataCheck::Check(std::cout);
        problems += game::AIGraphCheck::Check(std::cout);
        std::printf("data check: %d problem%s\n", problems, problems == 1 ? "" : "s");
        return problems == 0 ? 0 : 1;
    }
    // Progress that cannot be saved must not look like a working game.
    if (auto problem = engine::UserFiles::FolderProblem(config->dataDir)) {
        std::fprintf(stderr, "redoubt: %s\n", problem->c_str());
        return 1;
    }
    if (!engine::Resources::Find(kBootScene, {".json"})) {
        std::fprintf(stderr, "redoubt: the boot scene %s is not under the assets folder %s\n", kBootScene,
                     engine::Resources::Root().string().c_str());
        return 1;
    }
    if (!config->headless) engine::Log::Warning("This build has no window: running headless");

    // A malformed script is refused before anything starts.
    std::optional<engine::InputScript> script;
    if (!config->inputScript.empty()) {
        script = engine::InputScript::LoadFile(config->inputScript, error);
        if (!script) {
            std::fprintf(stderr, "redoubt: %s\n", error.c_str());
            return 2;
        }
    }

    // A store that takes no write would lose every change of the run: it says so, naming the file and
    // the reason, in its one line, and the run stops there.
    config->settingsUnusable = "the run stops: nothing it changed could be saved";
    engine::App app(*config);
    if (!app.Settings().WriteProblem().empty()) return 1;
    CatchEndingSignals();
    game::GameLoader::RegisterComponents();
    if (script) engine::InputScriptPlayer::Start(std::move(*script));
    auto boot = engine::SceneLoader::LoadSceneAsync(kBootScene, false);
    std::string battleLine;
    bool battleUnfinished = false;
    int frames = 0;
    if (options.battleMap) {
        const bool framesGiven = std::find_if(args.begin(), args.end(), [](const std::string& arg) {
                                     return arg == "--frames" || arg.rfind("--frames=", 0) == 0;
                                 }) != args.end();
        std::string battleError;
        frames = RunBattle(app, options, framesGiven ? config->frames : 216000, battleLine, battleError);
        if (!game::GameLoader::StartUpFailure.empty()) return 1;
        if (!battleError.empty()) {
            std::fprintf(stderr, "redoubt: %s\n", battleError.c_str());
            return 1;
        }
        battleUnfinished = frames < 0;
        if (battleUnfinished) frames = -frames - 1;
    } else {
        frames = RunFrames(app, config->frames, options.bridgeMessages);
    }
    // A start-up that stopped has said which step failed and why; nothing after it runs: no save, no quit
    // callbacks, no dump, and the stored profile stays as it was.
    if (!game::GameLoader::StartUpFailure.empty()) return 1;
    const int signal = endingSignal;
    if (signal != 0) {
        std::fprintf(
            stderr,
            "redoubt: %s: the run ends as a quit, saving the profile (a second signal ends it at once)\n",
            SignalName(signal));
        // What a phone does before it ends a game sent to the background: the focus goes, the game
        // pauses, and each flushes what was set until then.
        app.Focus(false);
        app.Pause(true);
    }
    // The main menu saves the profile when it starts, loses the focus and is destroyed; until it exists,
    // a run that loaded the profile saves it once as it ends, so a first start leaves its profile saved.
    // A failed flush keeps the changes pending for the flush at quit, which decides the status.
    if (game::GameLauncher::IsAwaked) game::UserData::SaveUserData();
    const bool dumped = config->uiDump.empty() || engine::UiDump::WriteFile(config->uiDump);
    const bool saved = app.Quit();
    if (options.battleMap)
        std::printf("%s\n", battleLine.c_str());
    else
        PrintSummary(app, frames);
    if (!saved) {
        std::fprintf(stderr, "redoubt: the last changes of this run could not be written to %s\n",
                     app.Settings().File().string().c_str());
    }
    // The status a shell gives a process a signal ended; the store closes (and takes its journal files
    // with it) as the App goes.
    if (signal != 0) return 128 + signal;
    if (!saved) return 1;
    if (!dumped) return 1;
    if (boot->HasError()) {
        std::fprintf(stderr, "redoubt: the boot scene %s did not load\n", kBootScene);
        return 1;
    }
    return battleUnfinished ? 1 : 0;
}
