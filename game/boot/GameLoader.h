#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/template/Template.h"

namespace game {

/// The boot scene's loader: its creation callback drives the start-up, it forwards the application's
/// events to the launcher, holds the three pause flags that drive the time scale and the world's
/// suspension, and hosts the delayed tasks.
class GameLoader : public engine::ComponentOf<GameLoader> {
public:
    /// The loader of the running boot scene (null before the first one wakes, or once it is gone).
    static GameLoader* Instance();
    /// Why the start-up stopped: the text of what a step of the creation callback threw (a static table
    /// that cannot be read), which goes on to the engine and is said there. Empty while it has not failed.
    /// Once set, the game has asked to quit and the first-frame work never runs.
    static inline std::string StartUpFailure;

    /// Instantiated once per process during start-up, in order.
    std::vector<std::shared_ptr<const engine::Template>> InitObjects;
    /// Instantiated every time a loader wakes, after the launcher's start-up, in order.
    std::vector<std::shared_ptr<const engine::Template>> delayObjects;

    /// Set by the battle's pause button and the in-battle panels while they are open.
    bool isGamePaused = false;
    /// Set while a rewarded video or an interstitial plays.
    bool isVideoPaused = false;
    /// Kept for an account check; nothing sets it.
    bool isVerifyPaused = false;

    /// Sets the game flag and re-evaluates the pause.
    void GamePause();
    /// Clears the game flag and re-evaluates the pause.
    void GameResume();
    /// Sets the video flag and re-evaluates the pause.
    void VideoPause();
    /// Clears the video flag and re-evaluates the pause.
    void VideoResume();
    /// Sets the verify flag and re-evaluates the pause.
    void VerifyPause();
    /// Clears the verify flag and re-evaluates the pause.
    void VerifyResume();
    /// Any flag set: time scale 0 and the world suspended; none: time scale exactly 1, world running.
    void CheckPaused();
    /// The region check of the publisher; there is none to make.
    void CheckRegion() {}

    /// Reads "InitObjects" and "delayObjects" (lists of template paths) from a scene file.
    void Load(const nlohmann::json& fields);

    /// The start-up: becomes the loader, hosts the delayed tasks, gives the texts their translator and
    /// language, reads the languages, runs the launcher's Awake, then instantiates the delay objects and
    /// turns multi-touch off. A step that throws sets StartUpFailure, asks to quit and passes the
    /// exception on.
    void Awake() override;
    /// Runs the launcher's Start, unless the start-up failed.
    void Start() override;
    /// Runs the launcher's frame update.
    void Update() override;
    /// Passes the application's pause and resume on to the launcher.
    void OnApplicationPause(bool isPaused) override;
    /// Logs the game time the run lasted and tells the launcher.
    void OnApplicationQuit() override;
    /// Tells the launcher.
    void OnDestroy() override;

    /// Registers the boot components with the scene loader's type registry.
    static void RegisterComponents();
};

}  // namespace game
