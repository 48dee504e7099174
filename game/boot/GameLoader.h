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

    bool isGamePaused = false;
    bool isVideoPaused = false;
    bool isVerifyPaused = false;

    void GamePause();
    void GameResume();
    void VideoPause();
    void VideoResume();
    void VerifyPause();
    void VerifyResume();
    /// Any flag set: time scale 0 and the world suspended; none: time scale exactly 1, world running.
    void CheckPaused();
    void CheckRegion() {}

    /// Reads "InitObjects" and "delayObjects" (lists of template paths) from a scene file.
    void Load(const nlohmann::json& fields);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool isPaused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    /// Registers the boot components with the scene loader's type registry.
    static void RegisterComponents();
};

}  // namespace game
