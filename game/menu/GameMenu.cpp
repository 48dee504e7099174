#include "game/menu/GameMenu.h"

#include "game/data/GameDataManager.h"

namespace game {

void GameMenu::AddWaveCacheCoin(int coin) {
    WaveCacheCoin += coin;
}

void GameMenu::Awake() {
    Instance = this;
    GameDataManager::CurrentSubLevelSource = [this] { return CurrentSubLevel; };
}

void GameMenu::OnDestroy() {
    if (Instance != this) return;
    Instance = nullptr;
    GameDataManager::CurrentSubLevelSource = nullptr;
}

}  // namespace game
