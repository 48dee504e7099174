#include "game/boot/BattleDriver.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/template/SceneLoader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/AIMovement.h"
#include "game/ai/Cover.h"
#include "game/combat/Hit.h"
#include "game/combat/PropForceFieldEmitter.h"
#include "game/combat/SuperFireHandler.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/BigMapInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/RewardInfo.h"
#include "game/data/profile/UserData.h"
#include "game/hud/ExpHandler.h"
#include "game/hud/WaveResultHandler.h"
#include "game/menu/GameMenu.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::Log;

namespace {

/// Seconds of game time a player may take to reach the next wave's cover by itself.
constexpr float kReachCoverTime = 3.0f;

}  // namespace

std::optional<BattleDriver::Autoplay> BattleDriver::ParseAutoplay(const std::string& text) {
    if (text == "win") return Autoplay::Win;
    if (text == "lose") return Autoplay::Lose;
    if (text == "relive") return Autoplay::Relive;
    return std::nullopt;
}

void BattleDriver::Awake() {
    EventDispatcher::AddEventListener(Texts::EventOnAreaClear, this, &BattleDriver::OnAreaClear);
    EventDispatcher::AddEventListener(Texts::EventOpenBossChestRewardPanel, this,
                                      &BattleDriver::OnOpenBossChestRewardPanel);
    EventDispatcher::AddEventListener(Texts::EventOnPlayerLevelUp, this, &BattleDriver::OnPlayerLevelUp);
    // Until the main menu and the HUD are part of the game, the driver brings the pieces a battle
    // needs of them.
    if (!GameMenu::Instance) engine::Node::Create("GameMenu")->AddComponent<GameMenu>();
    if (!GetNode()->GetComponent<WaveResultHandler>()) GetNode()->AddComponent<WaveResultHandler>();
    if (!GetNode()->GetComponent<ExpHandler>()) GetNode()->AddComponent<ExpHandler>();
}

void BattleDriver::OnDestroy() {
    EventDispatcher::RemoveEventListener(Texts::EventOnAreaClear, this, &BattleDriver::OnAreaClear);
    EventDispatcher::RemoveEventListener(Texts::EventOpenBossChestRewardPanel, this,
                                         &BattleDriver::OnOpenBossChestRewardPanel);
    EventDispatcher::RemoveEventListener(Texts::EventOnPlayerLevelUp, this, &BattleDriver::OnPlayerLevelUp);
}

bool BattleDriver::StartBattle(int mapId, std::string& error) {
    GameWorld* world = GameWorld::Instance;
    GameMenu* menu = GameMenu::Instance;
    if (!world || !menu) {
        error = "no battle world to play map " + std::to_string(mapId) + " in";
        return false;
    }
    const auto& maps = GameDataManager::BigMapInfos();
    int index = -1;
    if (maps)
        for (size_t i = 0; i < maps->size(); ++i)
            if ((*maps)[i] && (*maps)[i]->Id == mapId) index = static_cast<int>(i);
    if (index < 0) {
        error = "map " + std::to_string(mapId) + " is not in the map table";
        return false;
    }
    map = (*maps)[static_cast<size_t>(index)];

    ResetCounters();
    MapId = mapId;
    UserData::SelectedBigMapIndex = index;
    menu->CurrentBigMapInfo = map;
    menu->CurrentSubLevel = 0;
    // The menu empties the battle's loot caches when it starts a battle.
    menu->LevelCacheDiamond = 0;
    menu->LevelCacheEquips.clear();
    menu->LevelCacheItems.clear();
    world->NewPlay();
    engine::Scene* scene = engine::SceneLoader::LoadScene("Scenes/" + map->SceneName, true);
    if (!scene) {
        error = "the scene Scenes/" + map->SceneName + " of map " + std::to_string(mapId) + " does not load";
        return false;
    }
    battleScene = scene;
    engine::SceneLoader::SetActiveScene(scene);
    world->Play(map, false);
    if (!map->UnitInfos.empty()) world->LoadObstacles(map->UnitInfos);
    menu->state = GameState::Playing;
    if (EnemySpawner* spawner = world->enemySpawner.Get())
        WavesTotal = static_cast<int>(spawner->EnemySpawnInfos.size());
    lastLosePanels = menu->ShowLosePanelCount;
    return true;
}

void BattleDriver::ResetCounters() {
    WavesCleared = WavesTotal = Kills = Coins = 0;
    WinCount = LostCount = LosePanelCount = 0;
    Teleports = Relives = SuperFires = 0;
    LevelUps = RewardsTaken = 0;
    EnemiesMoved = 0;
    PlayerCoverSwitches = PlayerCoverRuns = PlayerCoverRunFrames = 0;
    playerCoverSwitching = playerCoverRunning = false;
    outcome = Outcome::Undecided;
    enemySeen.clear();
    waitingSince = -1.0f;
    PlayerHits = 0;
    closeAreaClear = wasWon = false;
    lastLostState = false;
}

void BattleDriver::LeaveBattle() {
    if (!battleScene) return;
    if (GameMenu* menu = GameMenu::Instance) {
        WavesCleared = std::min(menu->CurrentSubLevel, WavesTotal);
        Coins = menu->Coin;
        menu->DoBackToMain();
    }
    engine::SceneLoader::UnloadScene(battleScene);
    battleScene = nullptr;
    enemySeen.clear();
}

std::string BattleDriver::Summary(int frames, double wallSeconds) const {
    const char* result = outcome == Outcome::Won ? "won" : outcome == Outcome::Lost ? "lost" : "unfinished";
    char line[256];
    std::snprintf(line, sizeof line,
                  "battle %d waves %d/%d kills %d coins %d result %s frames %d wall %.2f s", MapId,
                  WavesCleared, WavesTotal, Kills, Coins, result, frames, wallSeconds);
    return line;
}

void BattleDriver::Update() {
    GameWorld* world = GameWorld::Instance;
    GameMenu* menu = GameMenu::Instance;
    if (!battleScene || !world || !menu || outcome != Outcome::Undecided) return;
    if (closeAreaClear) {
        // The shop opened by the drone is closed the frame after it opened, as a player would.
        closeAreaClear = false;
        EventDispatcher::TriggerEvent(Texts::EventCloseAreaClear);
    }
    WatchMenu(*menu);
    if (outcome != Outcome::Undecided) return;
    KillDueEnemies(*world);
    WatchPlayerCoverSwitch(*world);
    MovePlayerOn(*world);
    PlayPlayer(*world, *menu);
}

void BattleDriver::WatchMenu(GameMenu& menu) {
    Kills = menu.LevelCacheNormalKillCount + menu.LevelCacheHeadKillCount;
    const bool lost = menu.state == GameState::Lost;
    if (lost && !lastLostState) ++LostCount;
    lastLostState = lost;
    if (menu.state == GameState::LevelUp) {
        if (!wasWon) ++WinCount;
        wasWon = true;
        outcome = Outcome::Won;
        Coins = menu.Coin;
        return;
    }
    if (menu.ShowLosePanelCount == lastLosePanels) return;
    lastLosePanels = menu.ShowLosePanelCount;
    ++LosePanelCount;
    if (Mode == Autoplay::Relive && Relives == 0) {
        // The relive offer taken: the battle goes on from the same wave.
        ++Relives;
        if (GameWorld* world = GameWorld::Instance) world->ContinueGame();
        menu.state = GameState::Playing;
        return;
    }
    outcome = Outcome::Lost;
    Coins = menu.Coin;
}

void BattleDriver::KillDueEnemies(GameWorld& world) {
    const float now = engine::Time::GameTime();
    Actor* player = world.CurrentPlayer.Get();
    engine::Node* attacker = player ? player->GetNode() : nullptr;
    // The enemies due this frame are collected first: a killing hit changes the table being walked.
    std::vector<engine::Handle<engine::Node>> due;
    for (const auto& [id, handle] : world.currentEnemies) {
        Actor* enemy = handle.Get();
        if (!enemy || !enemy->IsAlive()) continue;
        auto [seen, added] = enemySeen.try_emplace(id, EnemyWatch{now});
        EnemyWatch& watch = seen->second;
        if (!watch.moved)
            if (const AIMovement* movement = AIMovement::GetMovement(enemy);
                movement && movement->IsMoving()) {
                watch.moved = true;
                ++EnemiesMoved;
            }
        if (EnemyLife > 0.0f && !added && now - watch.joined >= EnemyLife) due.emplace_back(enemy->GetNode());
    }
    for (const auto& node : due) {
        engine::Node* enemy = node.Get();
        if (!enemy) continue;
        // A shielded enemy (a force field its emitter keeps up) is hit through its emitter first, as a
        // player would shoot it; the enemy falls to a later hit once the field is down.
        if (PropForceFieldEmitter* emitter = enemy->GetComponentInChildren<PropForceFieldEmitter>();
            emitter && emitter->IsAlive())
            KillingHit(emitter->GetNode(), attacker);
        KillingHit(enemy, attacker);
    }
    for (auto it = enemySeen.begin(); it != enemySeen.end();)
        it = world.currentEnemies.contains(it->first) ? std::next(it) : enemySeen.erase(it);
}

void BattleDriver::WatchPlayerCoverSwitch(GameWorld& world) {
    Actor* player = world.CurrentPlayer.Get();
    const ThirdPersonInput* input = player ? player->Input.Get() : nullptr;
    const AIMovement* movement = AIMovement::GetMovement(player);
    const bool switching = input && input->IsCoverSwitching;
    // A switch counts as run once, however often its movement pauses on the way.
    if (switching && !playerCoverSwitching) {
        ++PlayerCoverSwitches;
        playerCoverRunning = false;
    }
    if (switching && movement && movement->IsMoving()) {
        ++PlayerCoverRunFrames;
        if (!playerCoverRunning) ++PlayerCoverRuns;
        playerCoverRunning = true;
    }
    playerCoverSwitching = switching;
}

void BattleDriver::MovePlayerOn(GameWorld& world) {
    if (!world.IsWaitingEnemySpawn || world.NextAreaTargetUsed) {
        waitingSince = -1.0f;
        return;
    }
    const float now = engine::Time::GameTime();
    if (waitingSince < 0.0f) waitingSince = now;
    if (now - waitingSince < kReachCoverTime) return;
    Actor* player = world.CurrentPlayer.Get();
    CharacterMotor* motor = player && player->IsAlive() ? player->Motor() : nullptr;
    if (!motor) return;
    if (Cover* cover = world.NextAreaTargetCover.Get())
        motor->InputTeleportCover(cover);
    else
        motor->InputTeleportPosition(world.NextAreaTargetPos);
    ++Teleports;
    waitingSince = now;
}

void BattleDriver::PlayPlayer(GameWorld& world, GameMenu& menu) {
    Actor* player = world.CurrentPlayer.Get();
    if (!player || !player->IsAlive()) return;
    const bool toDie = Mode == Autoplay::Lose || (Mode == Autoplay::Relive && Relives == 0);
    if (toDie) {
        // A killing hit in the first wave, once an enemy is there to deal it; again in the next frames
        // while something (a grace time at the wave's start, say) lets the player stand it.
        if (menu.CurrentSubLevel == 0 && !world.currentEnemies.empty()) {
            ++PlayerHits;
            Actor* enemy = world.currentEnemies.begin()->second.Get();
            KillingHit(player->GetNode(), enemy ? enemy->GetNode() : nullptr);
        }
        return;
    }
    if (CharacterHealth* health = player->CharacterHealth(); health && health->Health < health->MaxHealth)
        health->Heal(health->MaxHealth - health->Health);
    if (SuperFires == 0 && menu.CurrentSubLevel == 1 && !world.currentEnemies.empty()) {
        if (SuperFireHandler* fire = world.SuperFireHandler.Get()) {
            ++SuperFires;
            fire->StartSuperFire(nullptr);
        }
    }
}

void BattleDriver::KillingHit(engine::Node* target, engine::Node* attacker) {
    Hit hit;
    hit.Target = target;
    hit.Attacker = attacker;
    hit.Position = target->Position();
    hit.Damage = 1.0e9f;
    // A blast reaches a player crouching in cover too.
    hit.IsAreaOfEffect = true;
    target->SendMessage("OnHit", hit);
}

void BattleDriver::OnAreaClear() {
    closeAreaClear = true;
}

void BattleDriver::OnPlayerLevelUp(bool isLevelUp) {
    GameWorld* world = GameWorld::Instance;
    GameMenu* menu = GameMenu::Instance;
    // The panel opens only in a battle being played.
    if (!battleScene || !world || !menu || menu->state != GameState::Playing) return;
    ++LevelUps;
    world->RefreshBattleShopRewardProb(AcceptType::ShowSkill);
    for (const std::shared_ptr<RewardInfo>& reward : world->OpenRewards) {
        if (!reward || world->OfferWeight(*reward) <= 0.0f) continue;
        bool waitingForChooseSlot = false;
        bool gambler = false;
        bool waitingForWeaponLevelUp = false;
        if (GameHelper::DoBuffRweward(*reward, waitingForChooseSlot, gambler, waitingForWeaponLevelUp, false))
            ++RewardsTaken;
        break;
    }
    if (isLevelUp) world->RewardedLevel();
}

void BattleDriver::OnOpenBossChestRewardPanel() {
    if (GameWorld* world = GameWorld::Instance) world->IsBossChesting = false;
}

}  // namespace game
