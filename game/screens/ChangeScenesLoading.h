#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/Animation.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// The overlay that covers the switch from the menu to a battle scene. The menu shows it; on
/// "EventCloseChangeScenesLoading" (the battle scene is active) it plays its exit clip and hides itself
/// closeTimer seconds of real time later, so the wait runs on while the game is paused. A second close
/// event while waiting starts the wait again.
class ChangeScenesLoading : public engine::ComponentOf<ChangeScenesLoading> {
public:
    /// The overlay's animation, which holds the clip "ChangeScenesLoadingOut".
    engine::Handle<engine::Animation> Animation;
    /// Seconds of real time from the close event to hiding.
    float closeTimer = 0.3f;
    /// A close is waiting for its time.
    bool isWatingClose = false;
    /// Unscaled time of the close event.
    float closeTime = 0.0f;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    /// Starts the exit: the clip plays and the wait begins.
    void OnCloseChangeScenesLoading();

    /// Reads "Animation" (a node reference) and "closeTimer".
    void Load(const nlohmann::json& fields);

private:
    bool listening_ = false;
};

}  // namespace game
