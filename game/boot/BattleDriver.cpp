#include "game/boot/BattleDriver.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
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
#include "game/ai/tasks/TaskRules.h"
#include "game/combat/BaseGun.h"
#include "game/combat/Hit.h"
#include "game/combat/PropForceFieldEmitter.h"
#include "game/combat/SuperFireHandler.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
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
/// Seconds of game time between the player's grenade throws, and the least distance of an enemy worth a
/// grenade (a nearer one is shot).
constexpr float kThrowInterval = 12.0f;
constexpr float kThrowDistance = 7.0f;
/// How far behind the muzzle the player's shots start, away from the target.
constexpr float kShotDrawBack = 1.0f;
/// Seconds of game time between the player's choices of its target.
constexpr float kTargetSearchInterval = 0.1f;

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
    EnemyShotsFired = EnemyShotsHit = 0;
    PlayerShots = PlayerReloads = PlayerThrows = PlayerAimFrames = AmmoRefills = TimedKills = 0;
    playerFired = 0;
    lastThrow = -1.0e9f;
    fightTarget = nullptr;
    fightTargetSeen = false;
    nextTargetSearch = -1.0f;
    enemyHitsAtStart = GameWorld::Instance ? GameWorld::Instance->HitByEnemyGunTimes : 0;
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
    char line[320];
    std::snprintf(line, sizeof line,
                  "battle %d waves %d/%d kills %d coins %d result %s frames %d wall %.2f s shots %d/%d",
                  MapId, WavesCleared, WavesTotal, Kills, Coins, result, frames, wallSeconds, EnemyShotsHit,
                  EnemyShotsFired);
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
    EnemyShotsHit = world->HitByEnemyGunTimes - enemyHitsAtStart;
    WatchPlayerCoverSwitch(*world);
    MovePlayerOn(*world);
    PlayPlayer(*world, *menu);
    if (PlayerFights) FightPlayer(*world);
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
        const CharacterMotor* motor = enemy->Motor();
        const int fired = motor ? motor->FiredCount : 0;
        auto [seen, added] = enemySeen.try_emplace(id, EnemyWatch{now, false, fired});
        EnemyWatch& watch = seen->second;
        // The shot count only grows; a motor taken anew from the pool starts again from its own.
        if (fired > watch.fired) EnemyShotsFired += fired - watch.fired;
        watch.fired = fired;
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
        ++TimedKills;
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
            // The driver's own hit is no shot of the enemy's gun.
            const int before = world.HitByEnemyGunTimes;
            KillingHit(player->GetNode(), enemy ? enemy->GetNode() : nullptr);
            enemyHitsAtStart += world.HitByEnemyGunTimes - before;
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

glm::vec3 BattleDriver::ShotOrigin(const CharacterMotor& shooter, glm::vec3 toward) {
    // From the muzzle, drawn back a little from the target: an enemy pressed against the player (a
    // zombie at its claws' reach) has the muzzle inside its body, where a ray would not meet it.
    const BaseGun* gun = shooter.Weapon.Gun();
    const glm::vec3 origin = gun ? gun->Origin() : shooter.AimOrigin();
    glm::vec3 away = origin - toward;
    away.y = 0.0f;
    const float length = glm::length(away);
    return length > 1e-4f ? origin + away / length * kShotDrawBack : origin;
}

Actor* BattleDriver::NearestVisibleEnemy(GameWorld& world, CharacterMotor& shooter, glm::vec3& aim,
                                         bool& seen) {
    BaseGun* gun = shooter.Weapon.Gun();
    Actor* nearest = nullptr;
    float nearestDistance = 0.0f;
    // The nearest enemy of all, hidden or not, in case none is seen.
    Actor* hidden = nullptr;
    float hiddenDistance = 0.0f;
    glm::vec3 hiddenAim{0.0f};
    const glm::vec3 shoulder = shooter.AimOrigin();
    for (const auto& [id, handle] : world.currentEnemies) {
        Actor* enemy = handle.Get();
        const CharacterMotor* motor = enemy && enemy->IsAlive() ? enemy->Motor() : nullptr;
        if (!motor) continue;
        const glm::vec3 feet = enemy->FeetPosition();
        const glm::vec3 head = motor->HeadPosition();
        const float distance = glm::distance(shoulder, head);
        if (!hidden || distance < hiddenDistance) {
            hidden = enemy;
            hiddenDistance = distance;
            hiddenAim = glm::mix(feet, head, 0.65f);
        }
        if (!gun || (nearest && distance >= nearestDistance)) continue;
        // The chest, the middle and the top of the body as it stands or crouches now: the first the gun's
        // own shot would meet the enemy at, its force field included.
        const float height = motor->CurrentHeight();
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        const glm::vec3 points[3] = {feet + up * (height * 0.7f), feet + up * (height * 0.45f),
                                     feet + up * (height * 0.9f)};
        for (const glm::vec3& point : points) {
            const glm::vec3 origin = ShotOrigin(shooter, point);
            const glm::vec3 toward = point - origin;
            const float length = glm::length(toward);
            if (length < 1e-4f) continue;
            bool isFriend = false;
            const engine::RaycastHit hit = gun->Raycast(origin, toward / length, isFriend, false, false);
            const engine::Node* met = hit.collider ? hit.GetNode() : nullptr;
            if (!met || (met != enemy->GetNode() && !met->IsChildOf(*enemy->GetNode()))) continue;
            nearest = enemy;
            nearestDistance = distance;
            aim = point;
            break;
        }
    }
    seen = nearest != nullptr;
    if (!nearest && hidden) {
        aim = hiddenAim;
        return hidden;
    }
    return nearest;
}

void BattleDriver::FightPlayer(GameWorld& world) {
    Actor* player = world.CurrentPlayer.Get();
    CharacterMotor* motor = player && player->IsAlive() ? player->Motor() : nullptr;
    if (!motor) return;
    if (motor->FiredCount > playerFired) PlayerShots += motor->FiredCount - playerFired;
    playerFired = motor->FiredCount;
    // Nothing to fight between waves, while running to the next cover or while the world holds still.
    if (world.IsSuspended || world.IsZoneCompleted || world.currentEnemies.empty()) return;
    const ThirdPersonInput* input = player->Input.Get();
    if ((input && input->IsCoverSwitching) || motor->IsMoving()) return;
    if (!motor->IsInCover()) {
        motor->InputImmediateCoverSearch();
        motor->InputTakeCover();
    }
    BaseGun* gun = motor->Weapon.Gun();
    if (gun && gun->LoadedBulletsLeft() <= 0 && gun->BulletsLeft() <= 0) {
        // Out of ammunition: the player takes the battle's ammunition supply, as it would tap the reward.
        gun->FillUpInventory();
        ++AmmoRefills;
    }
    if (gun && gun->LoadedBulletsLeft() <= 0) {
        if (!motor->IsReloading()) {
            motor->InputReload();
            ++PlayerReloads;
        }
        return;
    }
    const float now = engine::Time::GameTime();
    // The target is chosen again a few times a second (each choice casts the gun's rays at every enemy);
    // in between the aim follows the chosen one.
    glm::vec3 aim{0.0f};
    bool seen = fightTargetSeen;
    Actor* target = fightTarget.Get();
    if (!target || !target->IsAlive() || !world.currentEnemies.contains(target->UniqueId) ||
        now >= nextTargetSearch) {
        target = NearestVisibleEnemy(world, *motor, aim, seen);
        fightTarget = target;
        fightTargetSeen = seen;
        nextTargetSearch = now + kTargetSearchInterval;
        if (target) fightAimOffset = aim - target->GetNode()->Position();
    } else {
        aim = target->GetNode()->Position() + fightAimOffset;
    }
    if (!target) return;
    if (now - lastThrow >= kThrowInterval && !motor->IsThrowingGrenade() &&
        glm::distance(motor->AimOrigin(), aim) >= kThrowDistance) {
        lastThrow = now;
        ++PlayerThrows;
        motor->InputThrowGrenade(target->FeetPosition());
        return;
    }
    ++PlayerAimFrames;
    // The player's gun casts from the camera, which looks where a finger would drag it; the driver's aim
    // is the gun's own line to the enemy.
    motor->IsFiringFromCamera = false;
    motor->SetBodyTarget(aim, TaskRules::BodyTurnSpeed);
    motor->SetAimTarget(aim);
    if (motor->IsInCover()) motor->InputAimWhenLeavingCover();
    motor->InputAim();
    // An enemy behind its cover is only aimed at: the magazine is kept for when it shows itself.
    if (!seen || !gun || !motor->IsGunReady()) return;
    gun->SetupRaycastThisFrame(ShotOrigin(*motor, aim), aim);
    motor->InputFire();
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
