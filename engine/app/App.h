#pragma once

#include <cstdint>
#include <memory>

#include "engine/app/AppConfig.h"
#include "engine/scene/FrameLoop.h"

namespace engine {

class SettingsStore;
class UserFiles;
class HttpClient;

/// The running application: the frame loop with the settings store ("settings.db" in the data folder, or
/// in memory), the user files of the data folder, the HTTP client (polled every frame), the resources
/// root and the seeded random generator. One App is current at a time (App::Current()).
class App {
public:
    /// Starts the application from its configuration: data folder created, stores opened, generator
    /// seeded, application facts reset and filled in.
    explicit App(AppConfig config);
    /// Tears the scenes down (OnDisable, OnDestroy), then flushes and closes the stores.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// The current App (null when none).
    static App* Current();

    /// Runs one frame.
    void Step();
    /// Steps frames until the configured frame count is reached or the game asks to quit; returns the
    /// number of frames stepped.
    int Run();
    /// Tells every active component the application quits (once) and flushes the settings; false when
    /// that flush did not reach the file, so changes of the run are lost.
    bool Quit();
    /// Tells every active component the application was paused or resumed; a pause then flushes the
    /// settings.
    void Pause(bool paused);
    /// Tells every active component the application gained or lost focus; losing it then flushes the
    /// settings.
    void Focus(bool focused);

    /// The frame loop.
    FrameLoop& Loop() { return *loop_; }
    /// The settings store.
    SettingsStore& Settings() { return *settings_; }
    /// The user files of the data folder.
    UserFiles& Files() { return *files_; }
    /// The HTTP client.
    HttpClient& Http() { return *http_; }
    /// The configuration the App started with.
    const AppConfig& Config() const { return config_; }
    /// The seed the random generator got.
    uint32_t Seed() const { return seed_; }

private:
    AppConfig config_;
    uint32_t seed_ = 0;
    bool quitSent_ = false;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<UserFiles> files_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<FrameLoop> loop_;  // last: torn down first, while the services still exist
    App* previous_ = nullptr;
};

}  // namespace engine
