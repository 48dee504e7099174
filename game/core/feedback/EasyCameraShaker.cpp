/*
 * Shakes the camera by writing to a roll offset owned elsewhere. The event only sets a flag and a
 * start time; Update does the work, jittering angles.z until the time is up and then shrinking all
 * three angles toward zero. At a frame time of 0.02 s, easing multiplies them by 0.99.
 */
#include "game/core/feedback/EasyCameraShaker.h"

#include <algorithm>

#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/scene/Time.h"
#include "game/core/EventDispatcher.h"

namespace game {

void EasyCameraShaker::Awake() {
    EventDispatcher::AddEventListener("EventShakeCamera", this, &EasyCameraShaker::Shake);
}

void EasyCameraShaker::OnDestroy() {
    EventDispatcher::RemoveEventListener("EventShakeCamera", this, &EasyCameraShaker::Shake);
}

void EasyCameraShaker::Shake() {
    isShaking = true;
    shakeEnterTime = engine::Time::GameTime();
}

void EasyCameraShaker::Update() {
    if (!CurrentShakeAngles) return;
    glm::vec3& angles = CurrentShakeAngles();
    if (isShaking) {
        // Alternating signs make neighbouring steps largely cancel: +0.15 then -0.05 leaves 0.10,
        // so the roll trembles instead of drifting one way.
        angles.z += engine::Random::Range(0.0f, 0.2f) * static_cast<float>(shakeSymbol);
        angles.z = std::clamp(angles.z, -ShakeLimit, ShakeLimit);
        shakeSymbol = -shakeSymbol;
        if (engine::Time::GameTime() - shakeEnterTime >= ShakeDuration) isShaking = false;
    } else if (!engine::Mathf::Approximately(angles.z, 0.0f)) {
        // A spherical blend toward the zero vector keeps the direction and shortens the length.
        angles *= 1.0f - std::clamp(engine::Time::DeltaTime() * 0.5f, 0.0f, 1.0f);
    }
}

}  // namespace game
