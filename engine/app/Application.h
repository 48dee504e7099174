#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// Facts about the running application and the requests the game makes of the platform. Headless runs
/// record the requests so that tests can read them.
class Application {
public:
    /// Sleep timeout value: the screen never dims.
    static constexpr int NeverSleep = -1;
    /// Sleep timeout value: the device's own setting.
    static constexpr int SystemSetting = -2;
    /// System language codes (`SystemLanguageCode`).
    static constexpr int LanguageChinese = 6;
    static constexpr int LanguageEnglish = 10;
    static constexpr int LanguageJapanese = 22;
    static constexpr int LanguageKorean = 23;
    static constexpr int LanguageChineseSimplified = 40;
    static constexpr int LanguageChineseTraditional = 41;

    /// True in a build with assertions (no NDEBUG).
    static bool IsDebugBuild();
    /// Name of the platform the game runs on ("Linux" for the headless build).
    static const std::string& Platform();
    /// System language code ("en", "zh", "ja", "ko", ...).
    static const std::string& SystemLanguage();
    /// Sets the system language code (the App does, from its configuration or the environment).
    static void SetSystemLanguage(std::string code);
    /// The system language as the platform's integer code: `LanguageChinese` 6, `LanguageEnglish` 10,
    /// `LanguageJapanese` 22, `LanguageKorean` 23, `LanguageChineseSimplified` 40,
    /// `LanguageChineseTraditional` 41; a language without a code of its own reads as English.
    static int SystemLanguageCode();
    /// Integer code of a language text ("zh-Hant", "ja_JP.UTF-8", ...), as `SystemLanguageCode` reads it.
    static int LanguageCode(const std::string& code);
    /// Screen width in pixels (1080 headless).
    static int ScreenWidth();
    /// Screen height in pixels (1920 headless).
    static int ScreenHeight();
    /// Sets the screen size.
    static void SetScreenSize(int width, int height);
    /// The persistent data folder.
    static const std::filesystem::path& PersistentDataPath();
    /// Sets the persistent data folder (the App does).
    static void SetPersistentDataPath(std::filesystem::path path);
    /// The screen sleep timeout (NeverSleep, SystemSetting or seconds).
    static int SleepTimeout();
    /// Sets the screen sleep timeout.
    static void SetSleepTimeout(int timeout);
    /// True when several touches are reported at once.
    static bool MultiTouchEnabled();
    /// Switches multi-touch on or off.
    static void SetMultiTouchEnabled(bool enabled);
    /// Asks the platform to open a URL (recorded headless).
    static void OpenURL(std::string url);
    /// The last URL asked to be opened (empty when none).
    static const std::string& LastOpenedUrl();
    /// Asks the application to quit; the main loop stops after the current frame.
    static void Quit();
    /// True once Quit was asked.
    static bool QuitRequested();
    /// Back to the start-up values (the App does this when it starts).
    static void Reset();
};

}  // namespace engine
