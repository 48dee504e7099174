/*
 * Keeps the process-wide facts and requests of the application in one static record that the
 * accessors read and write. Screen size and multi-touch are not in it: those calls pass on to
 * Screen and Input, which is why Reset has to reset all three. Language texts are stored as given
 * and turned into integer codes only when asked.
 */
#include "engine/app/Application.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {

// The initial values here are also what Reset restores, so a new fact needs its start-up value
// here.
struct Facts {
    std::string language = "en";
    std::filesystem::path dataPath;
    int sleepTimeout = Application::SystemSetting;
    std::string lastUrl;
    bool quit = false;
};

// Created on first use, so it is ready even when called during static initialization.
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

int Application::SystemLanguageCode() {
    return LanguageCode(State().language);
}

int Application::LanguageCode(const std::string& code) {
    // "zh-Hant-TW", "zh_TW.UTF-8": the language, then a script or a region; the encoding does not count.
    std::string text = code.substr(0, code.find('.'));
    for (char& c : text) {
        if (c == '_') c = '-';
        // The cast matters because tolower is undefined for negative values, which a plain char
        // above 127 can have.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string language = text.substr(0, text.find('-'));
    // A hyphen at both ends lets the searches below match whole parts only. "zh_TW.UTF-8" becomes
    // "zh-tw", its rest "-tw-", and the result is 41; plain "zh" has an empty rest and gives 6.
    std::string rest = text.size() > language.size() ? text.substr(language.size()) + "-" : "";
    if (language == "zh") {
        for (const char* part : {"-hant-", "-tw-", "-hk-", "-mo-"})
            if (rest.find(part) != std::string::npos) return LanguageChineseTraditional;
        for (const char* part : {"-hans-", "-cn-", "-sg-"})
            if (rest.find(part) != std::string::npos) return LanguageChineseSimplified;
        return LanguageChinese;
    }
    if (language == "ja") return LanguageJapanese;
    if (language == "ko") return LanguageKorean;
    // Every other language ends here, as does an empty text.
    return LanguageEnglish;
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
    // Moved only after the log line has read it.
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
    // Also withdraws an earlier quit request, which would otherwise stop the next App before its
    // first frame.
    State() = Facts{};
    Screen::Reset();
    Input::Reset();
}

}  // namespace engine
