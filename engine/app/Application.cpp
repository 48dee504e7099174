#include "engine/app/Application.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {

struct Facts {
    std::string language = "en";
    std::filesystem::path dataPath;
    int sleepTimeout = Application::SystemSetting;
    std::string lastUrl;
    bool quit = false;
};

Facts& State() {
    static Facts facts;
    return facts;
}

}  // namespace

bool Application::IsDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

const std::string& Application::Platform() {
    static const std::string name = "Linux";
    return name;
}

const std::string& Application::SystemLanguage() {
    return State().language;
}

void Application::SetSystemLanguage(std::string code) {
    State().language = std::move(code);
}

int Application::ScreenWidth() {
    return Screen::Width();
}

int Application::ScreenHeight() {
    return Screen::Height();
}

void Application::SetScreenSize(int width, int height) {
    Screen::SetSize(width, height);
}

const std::filesystem::path& Application::PersistentDataPath() {
    return State().dataPath;
}

void Application::SetPersistentDataPath(std::filesystem::path path) {
    State().dataPath = std::move(path);
}

int Application::SleepTimeout() {
    return State().sleepTimeout;
}

void Application::SetSleepTimeout(int timeout) {
    State().sleepTimeout = timeout;
}

bool Application::MultiTouchEnabled() {
    return Input::MultiTouchEnabled();
}

void Application::SetMultiTouchEnabled(bool enabled) {
    Input::SetMultiTouchEnabled(enabled);
}

void Application::OpenURL(std::string url) {
    Log::Debug("Open URL {}", url);
    State().lastUrl = std::move(url);
}

const std::string& Application::LastOpenedUrl() {
    return State().lastUrl;
}

void Application::Quit() {
    State().quit = true;
}

bool Application::QuitRequested() {
    return State().quit;
}

void Application::Reset() {
    State() = Facts{};
    Screen::Reset();
    Input::Reset();
}

}  // namespace engine
