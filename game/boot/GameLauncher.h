#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/template/Template.h"

namespace game {

/// The once-per-process start-up work, run on the boot loader's behalf: Awake from its creation callback,
/// Start from its first frame. Each runs once per process, however many loaders are made.
class GameLauncher {
public:
    static GameLauncher& Instance();

    static inline bool IsAwaked = false;
    static inline bool IsStarted = false;
    bool preloadedAds = false;
    bool preregisterNotificaton = false;

    /// Loads the data, makes the battle hub, instantiates the objects, keeps the screen awake, starts the
    /// profile and the analytics.
    void Awake(const std::vector<std::shared_ptr<const engine::Template>>& objects);
    /// Tells the platform the game is ready, sends the start-up analytics events and sets the frame rate.
    void Start();
    void OnUpdate() {}
    void OnApplicationPause(bool isPaused);
    void OnApplicationQuit();
    void OnDestroy();
    void OnHideGame(bool isGameShown);
    void PreregisterNotificaton();
    void PreloadAds();

    void InitSDK() {}
    void registerNotificaton() {}
    void cancelAllLocalNotifications() {}

    /// The start-up steps that ran in this process, in order (the game's summary line reports them).
    static std::vector<std::string>& StepsRun();
    /// Forgets the once-per-process guards and the steps (tests start a process afresh).
    static void ResetForTests();
};

}  // namespace game
