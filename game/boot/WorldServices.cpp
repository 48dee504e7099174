#include "game/boot/WorldServices.h"

#include "game/core/GamePoolManager.h"

namespace game {

void GameWorld::Awake() {
    Instance = this;
}

void GameWorld::Start() {
    GamePoolManager::Instance().Initial();
}

void GameWorld::OnDestroy() {
    GamePoolManager::Instance().Release();
    if (Instance == this) Instance = nullptr;
}

}  // namespace game
