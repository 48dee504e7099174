/*
 * Shakes a panel by overwriting its local position every frame. Shake only sets the flag and start
 * time; Update does the moving and ends the shake.
 */
#include "game/core/feedback/EasyUIShaker.h"

#include "engine/core/Random.h"
#include "engine/scene/Time.h"
#include "game/core/EventDispatcher.h"

namespace game {

void EasyUIShaker::Start() {
    EventDispatcher::AddEventListener("EventShakeUI", this, &EasyUIShaker::Shake);
    listening_ = true;
}

void EasyUIShaker::OnDestroy() {
    // Start may never have run, and then there is no listener to remove.
    if (listening_) EventDispatcher::RemoveEventListener("EventShakeUI", this, &EasyUIShaker::Shake);
}

void EasyUIShaker::Shake() {
    // A call during a shake restarts the full duration.
    isShaking = true;
    shakeEnterTime = engine::Time::GameTime();
}

void EasyUIShaker::Update() {
    if (!isShaking) return;
    // Offsets are measured from the local origin, not the last position, so they never add up.
    GetNode()->SetLocalPosition(engine::Random::InsideUnitSphere() * ShakeLevel);
    // With ShakeDuration 0.2, a shake begun at 5.0 ends at the first Update from 5.2 on, where
    // zero replaces that frame's jolt.
    if (engine::Time::GameTime() - shakeEnterTime >= ShakeDuration) {
        isShaking = false;
        GetNode()->SetLocalPosition(glm::vec3(0.0f));
    }
}

}  // namespace game
