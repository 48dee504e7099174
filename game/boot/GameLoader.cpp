/*
 * Boots the game from one scene component and then passes the application's events to the
 * launcher. Load turns two lists of paths into templates, and Awake becomes the current loader,
 * wires up the texts and runs the launcher over InitObjects before it instantiates delayObjects. A
 * failure text left by Awake keeps Start from running the launcher's first-frame work. Separately,
 * three pause flags meet in CheckPaused, which alone decides the time scale and whether the world
 * is suspended.
 */
#include "game/boot/GameLoader.h"

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/TextFormat.h"
#include "engine/scene/Time.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/TemplateLibrary.h"
#include "game/boot/GameLauncher.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/core/CoreComponentTypes.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/SpawnPool.h"
#include "game/core/Texts.h"
#include "game/core/TimerDelay.h"
#include "game/data/GameDataManager.h"
#include "game/data/TextLanguage.h"
#include "game/data/config/GameConfigUpdate.h"
#include "game/screens/ScreenComponentTypes.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

// Reads one list of template paths leniently: a missing key gives an empty list without a word,
// while a wrong type or an unknown path is logged and skipped. The order of the file is kept. For
// example, ["a", 5, "b"] with no template "b" gives a list holding just "a", and two warnings.
std::vector<std::shared_ptr<const engine::Template>> ReadTemplates(const nlohmann::json& fields,
                                                                   const char* key) {
    std::vector<std::shared_ptr<const engine::Template>> templates;
    auto found = fields.find(key);
    if (found == fields.end()) return templates;
    if (!found->is_array()) {
        engine::Log::Warning("GameLoader: '{}' is not a list of template paths", key);
        return templates;
    }
    for (const auto& entry : *found) {
        if (!entry.is_string()) {
            engine::Log::Warning("GameLoader: an entry of '{}' is not a template path", key);
            continue;
        }
        auto loaded = engine::TemplateLibrary::Load(entry.get<std::string>());
        if (!loaded)
            engine::Log::Warning("GameLoader: no template '{}' for '{}'", entry.get<std::string>(), key);
        else
            templates.push_back(std::move(loaded));
    }
    return templates;
}

// The handle lives inside the function, so it is constructed on first use and doesn't depend on
// the initialisation order of other globals. Awake writes it through the returned reference and
// Instance reads it.
engine::Handle<GameLoader>& CurrentLoader() {
    static engine::Handle<GameLoader> loader;
    return loader;
}

}  // namespace

GameLoader* GameLoader::Instance() {
    return CurrentLoader().Get();
}

// Types have to be registered before a scene or template that names them is read. The loader's own
// type is among them, because the boot scene names it too.
void GameLoader::RegisterComponents() {
    engine::ComponentRegistry::Register<GameLoader>("GameLoader");
    engine::ComponentRegistry::Register<Utils::MainThreadDispatcher>("MainThreadDispatcher");
    engine::ComponentRegistry::Register<SpawnPool>("SpawnPool");
    CoreComponentTypes::Register();
    TextLanguage::RegisterComponentTypes();
    GameConfigUpdate::RegisterComponentType();
    ScreenComponentTypes::Register();
    GameplayComponentTypes::Register();
}

void GameLoader::Load(const nlohmann::json& fields) {
    InitObjects = ReadTemplates(fields, "InitObjects");
    delayObjects = ReadTemplates(fields, "delayObjects");
}

void GameLoader::Awake() {
    // Set before anything else, so code run by the steps below can already reach the loader
    // through Instance(). A loader that wakes later replaces the earlier one.
    CurrentLoader() = this;
    TimerDelay::SetHost(this);
    // Both lambdas capture nothing and ask GameDataManager at each call, so they can be installed
    // before InitLanguages has run and they follow a later change of language.
    Texts::SetTranslator([](const std::string& source) { return GameDataManager::GetText(source); });
    Texts::SetLanguageSource([] { return GameDataManager::CurrentLanguage; });
    // A step that throws ends the start-up there: nothing after it runs, the game asks to quit, and the
    // exception goes on to the engine, which says which step failed and why.
    try {
        GameDataManager::InitLanguages();
        // Recorded after the call returns, so a step that throws leaves no entry in the list of
        // steps run.
        GameLauncher::StepsRun().push_back("languages");
        GameLauncher::Instance().Awake(InitObjects);
    } catch (const std::exception& e) {
        // Start tests StartUpFailure for being empty, so an exception with an empty message needs
        // a substitute text; otherwise the failure would look like a successful start-up.
        StartUpFailure = *e.what() ? e.what() : "an exception without a message";
        engine::Application::Quit();
        throw;
    } catch (...) {
        StartUpFailure = "an unknown exception";
        engine::Application::Quit();
        throw;
    }
    for (const auto& object : delayObjects)
        if (object) object->Instantiate();
    // The number is the length of the list, so three templates are recorded as "delay objects 3".
    GameLauncher::StepsRun().push_back("delay objects " + std::to_string(delayObjects.size()));
    engine::Application::SetMultiTouchEnabled(false);
}

void GameLoader::Start() {
    // The engine can still call Start after Awake has thrown, since quitting is only asked for;
    // the launcher's Start must not build on a half-finished start-up.
    if (!StartUpFailure.empty()) return;
    GameLauncher::Instance().Start();
}

void GameLoader::Update() {
    GameLauncher::Instance().OnUpdate();
}

void GameLoader::OnApplicationPause(bool isPaused) {
    GameLauncher::Instance().OnApplicationPause(isPaused);
}

void GameLoader::OnApplicationQuit() {
    engine::Log::Debug("Application ending after " + engine::TextFormat::General(engine::Time::GameTime()) +
                       " seconds");
    GameLauncher::Instance().OnApplicationQuit();
}

void GameLoader::OnDestroy() {
    GameLauncher::Instance().OnDestroy();
}

void GameLoader::GamePause() {
    isGamePaused = true;
    CheckPaused();
}

void GameLoader::GameResume() {
    isGamePaused = false;
    CheckPaused();
}

void GameLoader::VideoPause() {
    isVideoPaused = true;
    CheckPaused();
}

void GameLoader::VideoResume() {
    isVideoPaused = false;
    CheckPaused();
}

void GameLoader::VerifyPause() {
    isVerifyPaused = true;
    CheckPaused();
}

void GameLoader::VerifyResume() {
    isVerifyPaused = false;
    CheckPaused();
}

// Computes the result from all three flags instead of toggling it, so overlapping pauses can end
// in any order. If a video plays while the game is paused, VideoResume clears its own flag but
// isGamePaused keeps the scale at 0; only GameResume then brings it back to 1. Repeated calls of
// the same pause do not add up, as each source is a flag and not a counter.
void GameLoader::CheckPaused() {
    const bool paused = isGamePaused || isVideoPaused || isVerifyPaused;
    engine::Time::SetTimeScale(paused ? 0.0f : 1.0f);
    // The battle world lives for the whole run once it exists; before then there is nothing to suspend.
    if (GameWorld::Instance) GameWorld::Instance->IsSuspended = paused;
}

}  // namespace game
