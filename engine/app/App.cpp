/*
 * Brings the engine's services up in a fixed order around one frame loop and takes them down
 * again. The constructor fills in the process-wide application facts, opens the stores, registers
 * the component types, then hooks input, UI events and HTTP polling into the loop. Run and Step
 * drive that loop, while quit, pause and focus changes go through it to the components before the
 * settings are flushed.
 */
#include "engine/app/App.h"

#include <cstdlib>
#include <random>
#include <system_error>

#include "engine/anim/AnimModule.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/GroundDetection.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderModule.h"
#include "engine/resource/Resources.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/UserFiles.h"
#include "engine/template/LayerSettings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiModule.h"

namespace engine {

namespace {

App* currentApp = nullptr;

/// The settings store's file in the data folder.
constexpr const char* kSettingsFile = "settings.db";

/// "en" from LANG=en_US.UTF-8; "en" when unset or "C"/"POSIX".
std::string LanguageFromEnvironment() {
    const char* lang = std::getenv("LANG");
    std::string text = lang ? lang : "";
    // Cuts at the first separator, so "zh_TW.UTF-8" gives "zh" and "C.UTF-8" gives "C", which then
    // reads as "en". Without a separator the whole text is kept.
    std::string code = text.substr(0, text.find_first_of("_.@"));
    if (code.empty() || code == "C" || code == "POSIX") return "en";
    return code;
}

}  // namespace

// Remembers the App that was current before, so that the destructor can make it current again.
App::App(AppConfig config) : config_(std::move(config)), previous_(currentApp) {
    currentApp = this;
    // Must precede the two setters below, since it puts the language and the data path back to
    // their defaults.
    Application::Reset();
    Application::SetSystemLanguage(config_.language.empty() ? LanguageFromEnvironment() : config_.language);
    Application::SetPersistentDataPath(config_.dataDir);
    std::error_code error;
    // With the error code argument a failure is logged and the start goes on; a folder that
    // already exists is no error.
    std::filesystem::create_directories(config_.dataDir, error);
    if (error) Log::Error("Cannot create the data folder {}: {}", config_.dataDir.string(), error.message());

    const std::string_view withoutFile =
        config_.settingsUnusable.empty() ? SettingsStore::kInMemoryOnly : config_.settingsUnusable;
    settings_ = config_.inMemorySettings ? SettingsStore::OpenInMemory()
                                         : SettingsStore::Open(config_.dataDir / kSettingsFile, withoutFile);
    files_ = std::make_unique<UserFiles>(config_.dataDir, std::vector<std::string>{kSettingsFile});
    http_ = std::make_unique<HttpClient>();
    if (!config_.assetsRoot.empty()) Resources::SetRoot(config_.assetsRoot);
    LayerSettings::Load();

    // Kept in seed_ even when drawn, so that Seed() can report it and the run can be repeated.
    seed_ = config_.seed ? *config_.seed : std::random_device{}();
    Random::Seed(seed_);
    UiModule::RegisterComponents();
    RenderModule::RegisterComponents();

    Physics::RegisterComponents();
    GroundDetection::RegisterComponentType();
    AnimModule::RegisterComponents();
    AudioSource::RegisterComponentTypes();

    loop_ = std::make_unique<FrameLoop>();
    loop_->MakeCurrent();
    // Input first in every frame: script steps and this frame's touches, then their routing to the UI.
    InputScriptPlayer::Stop();
    EventSystem::Reset();
    Input::Install(*loop_);
    EventSystem::Install(*loop_);
    loop_->AddPollHook([this] { http_->Poll(); });
}

App::~App() {
    // The loop goes first because its poll hook uses http_. The flush comes after it to include
    // settings changed during the teardown, and Current() still returns this App until the last
    // line.
    loop_.reset();
    http_.reset();
    if (settings_) settings_->Flush();
    currentApp = previous_;
}

App* App::Current() {
    return currentApp;
}

void App::Step() {
    loop_->Step();
}

int App::Run() {
    int stepped = 0;
    // Checked between frames: a frame that asks to quit is finished and counted, and a frame count
    // of 0 steps nothing.
    while (stepped < config_.frames && !Application::QuitRequested()) {
        Step();
        ++stepped;
    }
    return stepped;
}

bool App::Quit() {
    if (!quitSent_) {
        // Set before sending, so a handler that calls Quit again does not start a second round;
        // repeated calls still flush.
        quitSent_ = true;
        loop_->SendApplicationQuit();
    }
    return settings_->Flush();
}

// A phone may end a paused or backgrounded game without another word, so what was set until then is
// saved first.
void App::Pause(bool paused) {
    loop_->SendApplicationPause(paused);
    if (paused) settings_->Flush();
}

void App::Focus(bool focused) {
    loop_->SendApplicationFocus(focused);
    if (!focused) settings_->Flush();
}

}  // namespace engine
