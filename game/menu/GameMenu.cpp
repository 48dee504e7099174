/*
 * Keeps the battle's coin and diamond tallies and switches the game state when a battle ends. Wave
 * amounts gather in their own caches and reach the battle caches through separate calls. Leaving a
 * battle goes through the world first, if there is one.
 */
#include "game/menu/GameMenu.h"

#include "engine/scene/Time.h"
#include "game/data/GameDataManager.h"
#include "game/world/GameWorld.h"

namespace game {

void GameMenu::AddWaveCacheCoin(int coin) {
    WaveCacheCoin += coin;
}

void GameMenu::AddWaveCacheDiamond(int amount) {
    WaveCacheDiamond += amount;
}

void GameMenu::AddCoin(int count) {
    Coin += count;
}

void GameMenu::AddLevelCacheCoin(int count, bool isHeadKill, bool /*report*/) {
    if (isHeadKill)
        LevelCacheHeadKillCoin += count;
    else
        LevelCacheNormalKillCoin += count;
    // Both kinds of kill reach the wallet, so Coin grows by the full count whichever cache took
    // it.
    AddCoin(count);
}

void GameMenu::AddLevelCacheDiamond(int count, bool /*report*/) {
    LevelCacheDiamond += count;
}

void GameMenu::ToLost() {
    state = GameState::Lost;
    // The hurt slow motion must not outlive the battle.
    if (GameWorld* world = GameWorld::Instance)
        world->OnPlayerHurtEnd();
    else
        engine::Time::SetTimeScale(1.0f);
}

void GameMenu::ToWin() {
    state = GameState::LevelUp;
}

void GameMenu::ShowLosePanel() {
    ++ShowLosePanelCount;
}

void GameMenu::DoBackToMain() {
    if (GameWorld* world = GameWorld::Instance) {
        world->OnExitBattle();
        world->ReportRewardStatistics();
    }
    state = GameState::Ready;
}

void GameMenu::Awake() {
    Instance = this;
    // The callback captures this menu, so OnDestroy has to remove it before the object goes away.
    GameDataManager::CurrentSubLevelSource = [this] { return CurrentSubLevel; };
}

void GameMenu::OnDestroy() {
    // A menu already replaced as Instance must not clear its successor's pointer and callback.
    if (Instance != this) return;
    Instance = nullptr;
    GameDataManager::CurrentSubLevelSource = nullptr;
}

}  // namespace game
