/*
 * Ties the world's lifetime to two shared services: the camera shaker is pointed at this world's
 * roll offset from Awake to OnDestroy, and the object pool is filled in Start and released in
 * OnDestroy.
 */
#include "game/boot/WorldServices.h"

#include "game/core/GamePoolManager.h"
#include "game/core/feedback/EasyCameraShaker.h"

namespace game {

void GameWorld::Awake() {
    Instance = this;
    // The lambda captures this and returns a reference, so the shaker writes straight into the
    // member; it must not be called once the world is gone.
    EasyCameraShaker::CurrentShakeAngles = [this]() -> glm::vec3& { return CurrentShakeAngles; };
}

void GameWorld::Start() {
    GamePoolManager::Instance().Initial();
}

void GameWorld::OnDestroy() {
    GamePoolManager::Instance().Release();
    // A newer world may already have taken over both. Only the current one clears them, or
    // destroying the old world would cut off the new one.
    if (Instance == this) {
        Instance = nullptr;
        EasyCameraShaker::CurrentShakeAngles = nullptr;
    }
}

}  // namespace game
