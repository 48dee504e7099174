#pragma once

#include "engine/scene/Component.h"

namespace game {

/// Jolts the panel it sits on at "EventShakeUI": for ShakeDuration the panel jumps to random points within
/// ShakeLevel of its place, then it is put back.
class EasyUIShaker : public engine::ComponentOf<EasyUIShaker> {
public:
    /// Seconds of game time a shake lasts.
    float ShakeDuration = 0.2f;
    /// Radius of the jolt in local units.
    float ShakeLevel = 10.0f;
    /// A shake is running.
    bool isShaking = false;
    /// Game time at which it started.
    float shakeEnterTime = 0.0f;

    /// Listens to "EventShakeUI".
    void Start() override;
    /// Stops listening (when it had started).
    void OnDestroy() override;
    /// While a shake lasts, moves the node to a random point within ShakeLevel of its rest; then back to
    /// rest.
    void Update() override;

    /// Starts or restarts a shake.
    void Shake();

private:
    bool listening_ = false;
};

}  // namespace game
