#pragma once

#include <functional>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Camera;
}

namespace game {

/// Rolls the battle camera on "EventShakeCamera": for ShakeDuration the roll angle jitters, alternating
/// its sign every frame within ±ShakeLimit degrees, then it eases back to level.
class EasyCameraShaker : public engine::ComponentOf<EasyCameraShaker> {
public:
    /// The battle world's roll offset that the shake drives. The battle world installs it when it is made;
    /// while there is none the shaker does nothing.
    static inline std::function<glm::vec3&()> CurrentShakeAngles;

    /// Reference kept on the component; the shake does not use it.
    engine::Handle<engine::Node> Camera;
    /// Seconds of game time a shake lasts.
    float ShakeDuration = 0.2f;
    /// Not used by the camera shake.
    float ShakeLevel = 10.0f;
    /// Bound of the roll angle in degrees, both ways.
    float ShakeLimit = 5.0f;
    /// A shake is running.
    bool isShaking = false;
    /// Game time at which it started.
    float shakeEnterTime = 0.0f;
    /// +1 or -1, flipped every frame of a shake.
    int shakeSymbol = 1;

    /// Listens to "EventShakeCamera".
    void Awake() override;
    /// Stops listening.
    void OnDestroy() override;
    /// Jitters or eases back the roll angle of the installed offset.
    void Update() override;

    /// Starts or restarts a shake.
    void Shake();
};

}  // namespace game
