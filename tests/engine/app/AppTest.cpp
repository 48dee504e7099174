/*
 * Checks how an App is configured, built, run and shut down. The first tests feed argument lists
 * to AppConfig::Parse and look at the resulting config or error. The others build an App from a
 * config whose data folder is temporary, then observe it through the static Application facts, the
 * settings store and the frame loop. Those facts are shared by the whole process, so the tests
 * that build several Apps let one go out of scope before creating the next. Tests that change
 * environment variables put them back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/App.h"
#include "engine/app/AppConfig.h"
#include "engine/app/Application.h"
#include "engine/core/Random.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/UserFiles.h"

namespace fs = std::filesystem;
using engine::App;
using engine::AppConfig;
using engine::Application;

namespace {

/// A temporary data folder removed after the test.
class AppTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's folders.
    // Removing the folder first clears what an earlier process with the same id may have left.
    AppTest() : dir(fs::temp_directory_path() / ("redoubt-app-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
    }
    ~AppTest() override { fs::remove_all(dir); }
    AppConfig Config() {
        AppConfig config;
        // A folder inside dir that does not exist yet, so the App has to create it.
        config.dataDir = dir / "data";
        config.inMemorySettings = true;
        config.seed = 7;
        config.frames = 5;
        return config;
    }
    fs::path dir;
};

class QuitListener : public engine::ComponentOf<QuitListener> {
public:
    void Update() override {
        // Asks to quit during the third frame; the loop ends on its own afterwards.
        if (engine::Time::FrameCount() == 3) Application::Quit();
    }
    void OnApplicationQuit() override { ++quits; }
    // Static, so the count can still be read whatever becomes of the node at quit. It also
    // outlives a test, which must set it to 0 before use.
    static inline int quits = 0;
};

// Drops the error text, for tests that only care whether parsing succeeded and what it gave.
std::optional<AppConfig> Parse(std::vector<std::string> args) {
    std::string error;
    return AppConfig::Parse(args, error);
}

}  // namespace

TEST(AppConfigTest, ParsesFlags) {
    // Mixes the two accepted forms, a value as the next argument and a value after an equals sign.
    auto config = Parse({"--data-dir", "/tmp/x", "--frames=30", "--seed", "42", "--headless=false"});
    ASSERT_TRUE(config);
    EXPECT_EQ(config->dataDir, fs::path("/tmp/x"));
    EXPECT_EQ(config->frames, 30);
    EXPECT_EQ(config->seed, 42u);
    EXPECT_FALSE(config->headless);
    auto defaults = Parse({});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->frames, 600);
    EXPECT_TRUE(defaults->headless);
    // The seed is optional: without the flag it stays unset and is not 0.
    EXPECT_FALSE(defaults->seed);
}

TEST(AppConfigTest, RejectsBadArguments) {
    // In turn: an unknown flag, a missing value, a word for a number, a negative frame count, a
    // negative seed, a value that is neither true nor false, and an argument that is no flag at
    // all.
    const std::vector<std::vector<std::string>> bad = {
        {"--check"},      {"--frames"},         {"--frames", "ten"}, {"--frames=-1"},
        {"--seed", "-3"}, {"--headless=maybe"}, {"stray"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(AppConfig::Parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
    EXPECT_NE(AppConfig::Usage().find("--data-dir"), std::string::npos);
}

TEST(AppConfigTest, TrueFalseFlagsTakeAValueInEitherFormAndHelpHasAShortForm) {
    // A true/false flag takes the next argument as its value only if it reads as one. In the last
    // case the next argument is another flag, so headless is true and --frames still gets its 3.
    const struct {
        std::vector<std::string> args;
        bool headless;
        int frames;
    } cases[] = {
        {{"--headless"}, true, 600},
        {{"--headless", "false"}, false, 600},
        {{"--headless=no"}, false, 600},
        {{"--headless", "0", "--frames", "3"}, false, 3},
        {{"--headless", "--frames", "3"}, true, 3},
    };
    for (const auto& c : cases) {
        auto config = Parse(c.args);
        ASSERT_TRUE(config) << c.args[1];
        EXPECT_EQ(config->headless, c.headless) << c.args.size();
        EXPECT_EQ(config->frames, c.frames);
    }
    EXPECT_TRUE(Parse({"-h"})->showHelp);
    // Help is a plain switch and refuses a value, unlike --headless.
    EXPECT_FALSE(Parse({"--help=1"}));
}

TEST(AppConfigTest, GameFlagsJoinTheParserAndTheUsage) {
    bool check = false;
    std::string script;
    // The flags write their results straight into check and script, so both variables must live
    // until parsing is done.
    const std::vector<engine::CommandLineFlag> flags = {
        engine::CommandLineFlag::Switch("--check-data", "verify the data", check),
        engine::CommandLineFlag::Text("--replay", "<file>", "play a recorded run", script),
    };
    std::string error;
    auto config = AppConfig::Parse({"--check-data", "--replay", "walk.json", "--frames=9"}, error, flags);
    ASSERT_TRUE(config) << error;
    EXPECT_TRUE(check);
    EXPECT_EQ(script, "walk.json");
    EXPECT_EQ(config->frames, 9);
    // A switch given a value, a text flag with none, one with an empty value, and a mere beginning
    // of --check-data, which is not accepted as short for it.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--check-data=1"}, {"--replay"}, {"--replay="}, {"--check"}}) {
        error.clear();
        EXPECT_FALSE(AppConfig::Parse(bad, error, flags)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
    bool twice = false;
    // --frames is built in, so registering it again fails even with no arguments to parse.
    EXPECT_FALSE(AppConfig::Parse({}, error, {engine::CommandLineFlag::Switch("--frames", "", twice)}));
    EXPECT_EQ(error, "flag registered twice: --frames");
    const std::string usage = AppConfig::Usage(flags);
    EXPECT_NE(usage.find("--replay <file>"), std::string::npos) << usage;
    EXPECT_NE(usage.find("verify the data"), std::string::npos);
    EXPECT_NE(usage.find("--help, -h"), std::string::npos);
}

TEST(AppConfigTest, DefaultDataDirFollowsXdg) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv or
    // unsetenv.
    std::string keep = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(AppConfig::DefaultDataDir(), fs::path("/srv/data/redoubt"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(AppConfig::DefaultDataDir().filename(), "redoubt");
    // Only the last two parts of the fallback path are compared, as the front depends on the
    // user's home folder.
    EXPECT_EQ(AppConfig::DefaultDataDir().parent_path().filename(), "share");
    if (saved) ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

TEST_F(AppTest, ComposesServicesAndFacts) {
    App app(Config());
    EXPECT_EQ(App::Current(), &app);
    EXPECT_TRUE(fs::is_directory(dir / "data"));
    EXPECT_EQ(Application::PersistentDataPath(), dir / "data");
    EXPECT_EQ(Application::ScreenWidth(), 1080);
    EXPECT_EQ(Application::ScreenHeight(), 1920);
    app.Settings().SetInt("k", 3);
    EXPECT_EQ(app.Settings().GetInt("k", 0), 3);
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.db")) << "in-memory settings touch no file";
    EXPECT_EQ(engine::FrameLoop::Current(), &app.Loop());
    Application::OpenURL("https://example.invalid/store");
    EXPECT_EQ(Application::LastOpenedUrl(), "https://example.invalid/store");
}

TEST_F(AppTest, SystemLanguageComesFromTheConfigElseTheEnvironment) {
    const char* saved = std::getenv("LANG");
    std::string keep = saved ? saved : "";
    struct Case {
        const char* configured;
        const char* lang;  // null: unset
        const char* expected;
    } cases[] = {{"", "zh_CN.UTF-8", "zh"},
                 {"", "ja_JP", "ja"},
                 {"", "C", "en"},
                 {"", nullptr, "en"},
                 {"ko", "zh_CN", "ko"}};
    for (const Case& c : cases) {
        // Set before the App is built, so that it starts up with this value. The region and the
        // encoding are cut off, so zh_CN.UTF-8 gives zh; C names no language and gives en, as does
        // an unset variable.
        c.lang ? ::setenv("LANG", c.lang, 1) : ::unsetenv("LANG");
        AppConfig config = Config();
        config.language = c.configured;
        // Destroyed at the end of each round, so no two Apps are alive together.
        App app(config);
        EXPECT_EQ(Application::SystemLanguage(), c.expected) << (c.lang ? c.lang : "unset");
    }
    saved ? ::setenv("LANG", keep.c_str(), 1) : ::unsetenv("LANG");
}

TEST_F(AppTest, ANewAppStartsFromTheStartUpFacts) {
    {
        // This App changes the shared facts and goes out of scope; the next one must not inherit
        // them.
        App app(Config());
        Application::SetSleepTimeout(Application::NeverSleep);
        Application::SetMultiTouchEnabled(false);
        Application::OpenURL("https://example.invalid/rate");
        Application::Quit();
    }
    App app(Config());
    EXPECT_EQ(Application::SleepTimeout(), Application::SystemSetting);
    EXPECT_TRUE(Application::MultiTouchEnabled());
    EXPECT_EQ(Application::LastOpenedUrl(), "");
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_EQ(Application::Platform(), "Linux");
}

TEST_F(AppTest, SettingsFileLivesInDataFolder) {
    AppConfig config = Config();
    config.inMemorySettings = false;
    {
        // Nothing is flushed by hand here: the end of the scope destroys the App, and that alone
        // must save the settings.
        App app(config);
        app.Settings().SetString("name", "kept");
    }
    EXPECT_TRUE(fs::exists(dir / "data" / "settings.db"));
    App again(config);
    EXPECT_EQ(again.Settings().GetString("name", ""), "kept");
}

TEST_F(AppTest, PauseAndLostFocusFlushTheSettingsAndTheStoreFileIsNoUserFile) {
    AppConfig config = Config();
    config.inMemorySettings = false;
    App app(config);
    const fs::path file = dir / "data" / "settings.db";
    // Opens the file as a second store, so it sees only what has been flushed and not what the App
    // still holds in memory. A key that is not on disk gives -1.
    auto onDisk = [&](const char* key) { return engine::SettingsStore::Open(file)->GetInt(key, -1); };

    app.Settings().SetInt("paused", 1);
    app.Pause(true);
    EXPECT_EQ(onDisk("paused"), 1);
    app.Pause(false);
    app.Settings().SetInt("unfocused", 2);
    app.Focus(false);
    EXPECT_EQ(onDisk("unfocused"), 2);
    app.Focus(true);

    // The store's file lies in the data folder, but writing it as a user file is refused. The
    // check after it shows that its contents are still there.
    EXPECT_FALSE(app.Files().WriteText("settings.db", "{}"));
    EXPECT_EQ(onDisk("paused"), 1);
}

// The game's exit status at quit follows this: a run whose last flush did not reach the file lost changes.
TEST_F(AppTest, QuitSaysWhetherTheLastFlushReachedTheFile) {
    AppConfig config = Config();
    config.inMemorySettings = false;
    {
        App app(config);
        app.Settings().SetInt("kept", 1);
        EXPECT_TRUE(app.Quit());
    }
    App app(config);
    // Linux lets an open file be removed and still written to, so a write that succeeds does not
    // prove that the data is at this path. Quit has to report the loss all the same.
    fs::remove(dir / "data" / "settings.db");  // the file goes from under the running game
    app.Settings().SetInt("lost", 2);
    EXPECT_FALSE(app.Quit());
}

TEST_F(AppTest, SeedMakesRandomRepeatable) {
    float first = 0.0f;
    {
        App app(Config());
        // The first number drawn after start-up. The second App gets the same seed, so its first
        // draw must equal this one exactly.
        first = engine::Random::Value();
    }
    App app(Config());
    EXPECT_EQ(app.Seed(), 7u);
    EXPECT_EQ(engine::Random::Value(), first);
}

TEST_F(AppTest, RunStopsAtFrameCountOrWhenGameQuits) {
    {
        App app(Config());
        EXPECT_EQ(app.Run(), 5);
        EXPECT_EQ(app.Loop().FrameCount(), 5);
    }
    AppConfig config = Config();
    // Far above the frame on which the listener quits, so a result of 3 can only come from the
    // request.
    config.frames = 100;
    App app(config);
    EXPECT_FALSE(Application::QuitRequested()) << "a new App starts with fresh facts";
    QuitListener::quits = 0;
    engine::Node::Create("quitter")->AddComponent<QuitListener>();
    EXPECT_EQ(app.Run(), 3);
    app.Quit();
    app.Quit();
    // Quit was called twice, yet the listener hears of it once.
    EXPECT_EQ(QuitListener::quits, 1);
}
