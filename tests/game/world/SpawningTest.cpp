// The battle world's spawning and registries with the shipped characters and tables: the player with its
// HUD bars, armour, drones and talent buffs; summons of friends and enemies; deaths through the
// registries; the nearest-enemy query; drone doubling; the armour-break reaction.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/DynamicBuffData.h"
#include "game/combat/Gun.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GamePoolManager.h"
#include "game/core/SpawnPool.h"
#include "game/core/Texts.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/ActorInfo.h"
#include "game/data/BuffData.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/hud/ActiveSkillBar.h"
#include "game/hud/AmmoBar.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/hud/GrenadeBar.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "tests/game/BattleState.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/actors/ScopeHud.h"

namespace game::test {
namespace {

// Ids in the shipped actor and weapon tables. The tests rely on what those records hold, such as
// the spawn-point group or the scope, so a change to the tables can break them.
constexpr int kPlayerRecord = 101;
constexpr int kFriendRecord = 102;
constexpr int kDroneRecord = 501;
constexpr int kRifleSoldierRecord = 201;  // spawn-point group "21"
constexpr int kZombieRecord = 211;        // spawn-point group "22"
constexpr int kSniperRifle = 1061;        // has a scope
constexpr int kRocketLauncher = 1071;     // has none
constexpr int kMissingRecord = 9999;
const glm::quat kIdentity = engine::Quat::Identity();

/// A battle hub that keeps the effects it spawns by path.
class EffectHub : public BattleManager {
public:
    // Handles, so an effect that is destroyed reads as none instead of leaving a dangling pointer.
    std::vector<engine::Handle<engine::Node>> effects;
    engine::Node* GameFxSpawner(const std::string& path, glm::vec3 position, glm::quat rotation,
                                float life = 0.0f) override {
        // The base does the spawning and this class only takes notes. An effect the pool could not
        // give is null and is not recorded, so the list holds real spawns only.
        engine::Node* node = BattleManager::GameFxSpawner(path, position, rotation, life);
        if (node && path.starts_with("Effects/")) effects.push_back(node);
        return node;
    }
    using BattleManager::GameFxSpawner;
};

// Builds a battle world with a HUD, a menu and an enemy spawner, but without a map scene or the
// menu's start of a battle. The tests call the world's spawning methods directly and then read its
// registries.
class SpawningTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        // Cleared before loading, so records changed or left by an earlier test do not stay in the
        // static tables.
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        UserData::SelectedActorId = kPlayerRecord;
        UserData::CharacterInventorys.clear();
        // Slots 1 and 2 are filled and slot 0 is left empty, which gives the tests one ammo bar
        // without a gun.
        UserData::CharacterInventorys[1] = kSniperRifle;
        UserData::CharacterInventorys[2] = kRocketLauncher;
        // Kept with its own type as well as installed as the current hub, so that tests can read
        // the effects it recorded.
        hub = std::make_shared<EffectHub>();
        BattleManager::Current = hub;
        // Listening starts before the world exists, so messages from the set-up are in it too. A
        // test that expects a message from one particular step clears it first.
        capture = std::make_unique<engine::LogCapture>();
        CreateMenuWithScopeHud(menu, hud);
        // The bars are added in slot order, because a bar's place in the list is its slot number.
        for (int slot = 0; slot < 3; ++slot)
            hud->WeaponAmmoBars.push_back(
                engine::Node::Create("Ammo" + std::to_string(slot), hud->GetNode())->AddComponent<AmmoBar>());
        hud->GrenadeBar = engine::Node::Create("Grenade", hud->GetNode())->AddComponent<GrenadeBar>();
        hud->SkillBar = engine::Node::Create("Skill", hud->GetNode())->AddComponent<ActiveSkillBar>();
        engine::Node* zoom = engine::Node::Create("BtnZoom", hud->GetNode());
        // The button starts hidden, so seeing it active later proves that the player's handler
        // switched it on.
        zoom->SetActive(false);
        hud->BtnZoom = zoom;
        engine::Node::Create("AudioManager")->AddComponent<AudioManager>();
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        game::test::SetBattleRunning(true);
        Step();  // the world's start: the pool and the talent and equipment records
        // Made after the world's first frame and linked by hand. A test can unlink it again to see
        // what a summon does without one.
        spawner = engine::Node::Create("Spawner")->AddComponent<EnemySpawner>();
        world->enemySpawner = spawner;
    }
    void TearDown() override {
        // The audio sources are released while the app that holds their nodes still exists.
        AudioManager::CleanupAudioSources();
        capture.reset();
        app.app.reset();
        engine::TemplateLibrary::Clear();
        engine::Time::SetTimeScale(1.0f);
        // The hub, the world pointer, the listeners, the loadout and the tables are all static, so
        // they are emptied by hand once the app is gone.
        BattleManager::Current.reset();
        IBattleWorld::Current = nullptr;
        EventDispatcher::Cleanup();
        UserData::CharacterInventorys.clear();
        GameDataManager::Clear();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) app.app->Step();
    }

    /// Caps the pool of a template at that many instances, spawned and despawned together: at the cap
    /// the pool gives none.
    static void CapPool(const std::string& path, int cap) {
        auto pool = std::make_unique<PrefabPool>(engine::TemplateLibrary::Load(path));
        // Nothing is made ahead of time, so the cap counts only instances the test itself asks
        // for; with a cap of 0 the very first request fails.
        pool->preloadAmount = 0;
        pool->limitInstances = true;
        pool->limitAmount = cap;
        // With this off, a full pool refuses a request instead of taking back an instance already
        // in use.
        pool->limitFIFO = false;
        ASSERT_NE(GamePoolManager::Instance().entityPool(), nullptr);
        // The pool takes ownership of the settings, so they cannot be changed through this
        // function afterwards.
        GamePoolManager::Instance().entityPool()->CreatePrefabPool(std::move(pool));
    }

    // The check inside records a failure without ending the test, so callers still test the
    // returned pointer before they use it.
    Actor* SpawnPlayer(bool isRestore = false) {
        EXPECT_TRUE(world->SpawnPlayer(isRestore));
        return world->CurrentPlayer.Get();
    }

    /// An enemy placed as the wave spawner places one: spawned, group 2, set up and registered.
    Actor* Enemy(int record, glm::vec3 at) {
        // Spawned through the hub like any other pooled object, from the template that the record
        // names.
        engine::Node* node = BattleManager::Current->GameFxSpawner(
            "Avatars/" + GameDataManager::ActorInfos->at(record)->Prefab, at, kIdentity);
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_NE(node, nullptr);
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = 2;
        actor->Init(GameDataManager::ActorInfos->at(record));
        // Only the enemy table is filled. The counts by spawn point and by origin stay as they
        // were, so tests about those counts set them by hand.
        world->currentEnemies[actor->UniqueId] = actor;
        return actor;
    }

    ScratchApp app;
    std::shared_ptr<EffectHub> hub;
    std::unique_ptr<engine::LogCapture> capture;
    GameMenu* menu = nullptr;
    BattleHUDPanel* hud = nullptr;
    GameWorld* world = nullptr;
    EnemySpawner* spawner = nullptr;
};

// --- the player -----------------------------------------------------------------------------------------

TEST_F(SpawningTest, ThePlayerComesWithItsHudBarsArmourDronesAndTalentBuffs) {
    // A bar of a slot outside the loadout still shows an old gun.
    CharacterMotor* stale = engine::Node::Create("Stale")->AddComponent<CharacterMotor>();
    // Slot 0 is outside the loadout, so spawning the player has to clear this link rather than
    // replace it with a gun.
    hud->WeaponAmmoBars[0]->Motor = stale;
    // The player is placed at this point, away from the origin so that a default position would be
    // noticed.
    world->PlayerDeadPos = glm::vec3(3.0f, 0.0f, -4.0f);
    // 101 x 1.5 = 151.5, which is rounded up to 152; a value without a fraction would not show the
    // rounding.
    world->influences.EquipProperty->Armor = 101;
    world->influences.EquipProperty->ArmorFactor = 0.5f;
    // Drones come from two sources that add up: 2 from the equipment and 1 from the talents make
    // 3.
    world->influences.EquipProperty->DefaultDroneId = kDroneRecord;
    world->influences.EquipProperty->DefaultDroneCount = 2;
    world->influences.TalentProperty->DefaultDroneId = kDroneRecord;
    world->influences.TalentProperty->DefaultDroneCount = 1;
    // The higher id stands first, so attaching the buffs in sorted order would fail the check at
    // the end.
    world->influences.SpawnAttachedBuffIds = {10051, 10008};

    Actor* player = SpawnPlayer();
    ASSERT_NE(player, nullptr);
    CharacterMotor* motor = player->Motor();
    EXPECT_TRUE(player->GetNode()->CompareTag("Player"));
    EXPECT_EQ(player->GroupId, 0);
    EXPECT_EQ(player->Info->Id, kPlayerRecord);
    EXPECT_EQ(player->GetNode()->Position(), glm::vec3(3.0f, 0.0f, -4.0f));
    auto* animator = player->GetNode()->GetComponentInChildren<engine::Animator>(true);
    ASSERT_NE(animator, nullptr);
    // Culling must not stop the player's animation when it is out of view.
    EXPECT_EQ(animator->CullingMode(), engine::AnimatorCullingMode::AlwaysAnimate);

    // The loadout's bars show the slots' guns; the other bar is cleared.
    CharacterInventory* slots = player->Inventory.Get();
    ASSERT_NE(slots, nullptr);
    for (int slot : {1, 2}) {
        AmmoBar* bar = hud->WeaponAmmoBar(slot);
        EXPECT_EQ(bar->Motor.Get(), motor) << slot;
        ASSERT_NE(bar->Target.Get(), nullptr) << slot;
        // The bar must show the very gun object in the inventory slot and not merely one of the
        // same kind.
        EXPECT_EQ(bar->Target.Get(), slots->WeaponDic.at(slot).Gun()) << slot;
    }
    EXPECT_EQ(hud->WeaponAmmoBar(0)->Motor.Get(), nullptr);
    EXPECT_EQ(hud->WeaponAmmoBar(0)->Target.Get(), nullptr);
    EXPECT_EQ(hud->GrenadeBar->Motor.Get(), motor);
    EXPECT_EQ(hud->SkillBar->Motor.Get(), motor);

    // ceil(1.5 x 101) from the equipment on top of the record's own armour.
    const auto* health = player->GetNode()->GetComponent<CharacterHealth>();
    const float expectedArmor = 152.0f + static_cast<float>(player->Info->Armor);
    EXPECT_FLOAT_EQ(health->MaxArmor, expectedArmor);
    // The armour starts full, so both values are raised by the equipment and not just the maximum.
    EXPECT_FLOAT_EQ(health->Armor, expectedArmor);

    // Two drones of the equipment and one of the talents, each a friend that dies with the player.
    ASSERT_EQ(world->PlayerDrones.size(), 3u);
    // The drone table is keyed by the drone's unique id, and the same id has to be in the table of
    // friends.
    for (const auto& [id, handle] : world->PlayerDrones) {
        Actor* drone = handle.Get();
        ASSERT_NE(drone, nullptr);
        EXPECT_EQ(drone->UniqueId, id);
        EXPECT_EQ(drone->Info->Id, kDroneRecord);
        EXPECT_EQ(drone->Master.Get(), player);
        EXPECT_TRUE(world->currentFriends.contains(id));
    }
    // Only actors that die with their master are listed here, so the count shows that all three
    // are bound to the player.
    EXPECT_EQ(player->SlaveActors.size(), 3u);

    // The talents' buffs are attached last, in their order.
    const auto& attached = player->ActorBuffManager->AttachedBuffs();
    // Other buffs may come before these, so the two are looked up from the end of the list.
    ASSERT_GE(attached.size(), 2u);
    EXPECT_EQ(attached[attached.size() - 2]->StaticData->Id, 10051);
    EXPECT_EQ(attached[attached.size() - 1]->StaticData->Id, 10008);
}

// The equipment asks for two drones, so only the restore flag can be the reason that none appear:
// a resumed battle gets its drones from its snapshot.
TEST_F(SpawningTest, ARestoredBattleBringsNoDefaultDrones) {
    world->influences.EquipProperty->DefaultDroneId = kDroneRecord;
    world->influences.EquipProperty->DefaultDroneCount = 2;
    ASSERT_NE(SpawnPlayer(true), nullptr);
    EXPECT_TRUE(world->PlayerDrones.empty());
    EXPECT_TRUE(world->currentFriends.empty());
}

TEST_F(SpawningTest, TheZoomButtonShowsExactlyWhileTheGunInHandHasAScope) {
    Actor* player = SpawnPlayer();
    ASSERT_NE(player, nullptr);
    CharacterMotor* motor = player->Motor();
    // The gun is not in hand in the first frame after the spawn, so a second is given for drawing
    // it.
    Step(30);  // the first slot, the scoped rifle, is drawn
    ASSERT_NE(motor->EquippedWeapon().Gun(), nullptr);
    EXPECT_GT(motor->EquippedWeapon().Gun()->ScopeId, 0);
    // Raised by hand, so the check depends on the handler alone and not on the moment of a real
    // weapon change.
    motor->WeaponChanged.Invoke();
    EXPECT_TRUE(hud->BtnZoom->ActiveSelf());

    // The same gun loses its scope, which leaves the scope id as the only difference between the
    // two checks.
    motor->EquippedWeapon().Gun()->ScopeId = 0;
    motor->WeaponChanged.Invoke();
    EXPECT_FALSE(hud->BtnZoom->ActiveSelf());

    // The same object taken from the pool again keeps one handler.
    BattleManager::Current->GameFxDespawner(player->GetNode(), 0.0f);
    Actor* again = SpawnPlayer();
    // The pool gives back the same object, and with it the same motor. A spawn that simply added
    // its handler again would leave two on the event.
    ASSERT_EQ(again, player);
    EXPECT_EQ(motor->WeaponChanged.Count(), 1u);
}

// Two different causes, no record and no instance, must end alike: false, no current player and an
// error in the log.
TEST_F(SpawningTest, APlayerThatCannotBeMadeFailsWithAnError) {
    struct Case {
        const char* what;
        int record;
        bool capped;
    };
    for (const Case& c :
         {Case{"missing record", kMissingRecord, false}, Case{"pool at its cap", kPlayerRecord, true}}) {
        SCOPED_TRACE(c.what);
        // Without this the first case's error would satisfy the check of the second.
        capture->Clear();
        // The record is valid in this case, so the failure has to come from the pool.
        if (c.capped) CapPool("Avatars/Player_101", 0);
        UserData::SelectedActorId = c.record;
        // Called on the world directly, because the fixture's helper expects the spawn to succeed.
        EXPECT_FALSE(world->SpawnPlayer(false));
        EXPECT_EQ(world->CurrentPlayer.Get(), nullptr);
        EXPECT_TRUE(capture->Contains("SpawnPlayer", engine::LogLevel::Error));
    }
}

// --- summons --------------------------------------------------------------------------------------------

TEST_F(SpawningTest, WithoutAFriendlyMasterASummonIsQueuedAsAnEnemy) {
    // The helper puts this actor into group 2, so as a master it does not count as friendly.
    Actor* enemyMaster = Enemy(kRifleSoldierRecord, glm::vec3(0.0f));
    const glm::vec3 at(5.0f, 0.0f, 7.0f);
    const glm::quat facing = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    // The cast gives both entries of the list the same type; a bare nullptr would keep the
    // compiler from deducing one.
    for (Actor* master : {static_cast<Actor*>(nullptr), enemyMaster}) {
        spawner->waitToSpawned.clear();
        // None is the normal answer here: the enemy is only put in the queue, so there is no actor
        // to return yet.
        EXPECT_EQ(world->SpawnActor(master, kZombieRecord, at, facing, true), nullptr);
        ASSERT_EQ(spawner->waitToSpawned.size(), 1u);
        const EnemySpawnQueueInfo& queued = spawner->waitToSpawned.front();
        // ActorName holds the numeric record id.
        EXPECT_EQ(queued.ActorName, kZombieRecord);
        EXPECT_EQ(queued.AiConfig, nullptr);
        EXPECT_EQ(queued.PresetAnchorId, 0);
        EXPECT_FALSE(queued.IsRelevanced);
        EXPECT_EQ(queued.SpawnOrigin, SpawnOrigin::Undefined);
        EXPECT_EQ(queued.Position, at);  // no navigation mesh to move it onto
        // The one rotation passed in fills both fields of the queue entry.
        EXPECT_EQ(queued.PointRot, facing);
        EXPECT_EQ(queued.Rotation, facing);
    }
    EXPECT_TRUE(world->currentFriends.empty());
    EXPECT_TRUE(enemyMaster->SlaveActors.empty());

    // Without a spawner nothing is queued, with a warning.
    world->enemySpawner.Reset();
    // The same call as in the loop with no master, now with nowhere to queue the enemy.
    EXPECT_EQ(world->SpawnActor(nullptr, kZombieRecord, at, facing, true), nullptr);
    EXPECT_TRUE(capture->Contains("SpawnActor", engine::LogLevel::Warning));
}

// Two friends differ only in the last argument. Both have the player as master, but only the bound
// one is in the player's list of slaves.
TEST_F(SpawningTest, AFriendHasItsMasterAndDiesWithItOnlyWhenAsked) {
    Actor* player = SpawnPlayer();
    ASSERT_NE(player, nullptr);
    Actor* loose = world->SpawnActor(player, kFriendRecord, glm::vec3(1.0f, 0.0f, 0.0f), kIdentity, false);
    Actor* bound = world->SpawnActor(player, kFriendRecord, glm::vec3(2.0f, 0.0f, 0.0f), kIdentity, true);
    ASSERT_TRUE(loose && bound);
    // What holds for both, whatever the flag: the player's group, the master and a place among the
    // friends.
    for (Actor* summoned : {loose, bound}) {
        EXPECT_EQ(summoned->GroupId, 0);
        EXPECT_EQ(summoned->Master.Get(), player);
        EXPECT_EQ(summoned->Info->Id, kFriendRecord);
        EXPECT_TRUE(world->currentFriends.contains(summoned->UniqueId));
    }
    ASSERT_EQ(player->SlaveActors.size(), 1u);
    EXPECT_EQ(player->SlaveActors.front().Get(), bound);
    EXPECT_TRUE(spawner->waitToSpawned.empty());

    // Only the registries are updated by this call, so the actor can still be read below. The link
    // is undone on both sides, the master's list and the friend's own Master.
    world->OnActorDied(bound);
    EXPECT_FALSE(world->currentFriends.contains(bound->UniqueId));
    EXPECT_TRUE(player->SlaveActors.empty());
    EXPECT_EQ(bound->Master.Get(), nullptr);
    // The death of one friend leaves the other's entry alone.
    EXPECT_TRUE(world->currentFriends.contains(loose->UniqueId));
}

TEST_F(SpawningTest, AnUnknownIdOrAFullPoolGivesNoneWithAWarningAndRegistersNothing) {
    Actor* player = SpawnPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(world->SpawnActor(player, kMissingRecord, glm::vec3(0.0f), kIdentity, true), nullptr);
    // Without a master a known id would go to the enemy queue. The empty queue below shows that
    // the id is looked up first.
    EXPECT_EQ(world->SpawnActor(nullptr, kMissingRecord, glm::vec3(0.0f), kIdentity, true), nullptr);
    EXPECT_TRUE(spawner->waitToSpawned.empty());
    EXPECT_TRUE(capture->Contains("9999", engine::LogLevel::Warning));

    // Drops the warnings about the unknown id, so the next one has to come from the full pool.
    capture->Clear();
    CapPool("Avatars/Friend_102", 0);
    EXPECT_EQ(world->SpawnActor(player, kFriendRecord, glm::vec3(0.0f), kIdentity, true), nullptr);
    EXPECT_TRUE(capture->Contains("Friend_102", engine::LogLevel::Warning));
    EXPECT_TRUE(world->currentFriends.empty());
    EXPECT_TRUE(player->SlaveActors.empty());

    // Drones that cannot be made register nothing: one the pool still gives, then none.
    CapPool("Avatars/Drone_501", 1);
    // The equipment asks for 3 drones but the pool holds 1, and the talents ask for 2 of an
    // unknown record: 1 + 0 leaves one entry, and the failed attempts leave no empty ones.
    world->influences.EquipProperty->DefaultDroneId = kDroneRecord;
    world->influences.EquipProperty->DefaultDroneCount = 3;
    world->influences.TalentProperty->DefaultDroneId = kMissingRecord;
    world->influences.TalentProperty->DefaultDroneCount = 2;
    // The current player goes back to its pool first, so that the new spawn with the changed drone
    // settings can take it again.
    BattleManager::Current->GameFxDespawner(player->GetNode(), 0.0f);
    ASSERT_NE(SpawnPlayer(), nullptr);
    ASSERT_EQ(world->PlayerDrones.size(), 1u);
    // The single entry must be a live drone and not a placeholder for one that was refused.
    EXPECT_NE(world->PlayerDrones.begin()->second.Get(), nullptr);

    world->DroneDouble();  // the pool is at its cap: the copy is not made
    EXPECT_EQ(world->PlayerDrones.size(), 1u);
}

TEST_F(SpawningTest, DoublingDronesCopiesEachOnceAndNeedsAPlayer) {
    world->influences.EquipProperty->DefaultDroneId = kDroneRecord;
    world->influences.EquipProperty->DefaultDroneCount = 2;
    Actor* player = SpawnPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(world->PlayerDrones.size(), 2u);
    // Only the drones present when the call begins are copied: 2 become 4, and the copies are not
    // copied in turn.
    world->DroneDouble();
    EXPECT_EQ(world->PlayerDrones.size(), 4u);
    EXPECT_EQ(player->SlaveActors.size(), 4u);
    for (const auto& [id, drone] : world->PlayerDrones) {
        ASSERT_NE(drone.Get(), nullptr);
        EXPECT_EQ(drone->Info->Id, kDroneRecord);
        // A copy belongs to the player and not to the drone it was copied from.
        EXPECT_EQ(drone->Master.Get(), player);
    }
    // A drone's death takes it out of both tables.
    Actor* first = world->PlayerDrones.begin()->second.Get();
    world->OnActorDied(first);
    EXPECT_EQ(world->PlayerDrones.size(), 3u);
    EXPECT_FALSE(world->currentFriends.contains(first->UniqueId));

    // With no player there is no master for a copy. A summon without one would be queued as an
    // enemy, which is why the spawner's queue is checked as well.
    world->CurrentPlayer.Reset();
    world->DroneDouble();
    EXPECT_EQ(world->PlayerDrones.size(), 3u);
    EXPECT_TRUE(spawner->waitToSpawned.empty());  // no copy went to the enemies
}

// Appending summons nothing by itself. No frame is run between the calls and the checks, so the
// entries are still waiting in the order they were added.
TEST_F(SpawningTest, TheSummonQueueKeepsItsOrder) {
    Actor* player = SpawnPlayer();
    world->AppendSummonQueue(player, kFriendRecord, glm::vec3(1.0f), kIdentity);
    world->AppendSummonQueue(nullptr, kZombieRecord, glm::vec3(2.0f), kIdentity);
    ASSERT_EQ(world->WaitToSummoned.size(), 2u);
    EXPECT_EQ(world->WaitToSummoned[0].Id, kFriendRecord);
    EXPECT_EQ(world->WaitToSummoned[0].Master.Get(), player);
    EXPECT_EQ(world->WaitToSummoned[1].Id, kZombieRecord);
    EXPECT_EQ(world->WaitToSummoned[1].Pos, glm::vec3(2.0f));
    // An entry may have no master; the queue keeps it as it is.
    EXPECT_EQ(world->WaitToSummoned[1].Master.Get(), nullptr);
}

// --- deaths and queries ---------------------------------------------------------------------------------

TEST_F(SpawningTest, DeathsLowerTheGroupCountsNeverBelowZero) {
    Actor* first = Enemy(kRifleSoldierRecord, glm::vec3(0.0f));
    Actor* second = Enemy(kRifleSoldierRecord, glm::vec3(2.0f, 0.0f, 0.0f));
    Actor* zombie = Enemy(kZombieRecord, glm::vec3(4.0f, 0.0f, 0.0f));
    // The two soldiers share the spawn-point group "21" but have different origins, so each death
    // must lower the shared count and only its own origin's count.
    first->SpawnOrigin = SpawnOrigin::FromPreset;
    second->SpawnOrigin = SpawnOrigin::FromEnemySpawnerReserve;
    zombie->IsForceEnemyTarget = true;
    world->EnemyForceTargets.push_back(zombie);
    // The counts are set to match the actors above, since the helper that makes them does not
    // touch the counts.
    world->AliveEnemiesBySpawnPointHead["21"] = 2;
    world->AliveEnemyCountFromPreset = 1;
    world->AliveEnemyCountFromEnemySpawnerReserve = 1;

    world->OnActorDied(first);
    world->OnActorDied(second);
    // The group count goes from 2 to 1 to 0 with the first two deaths; this third report must
    // leave it at 0, and the reserve count too.
    world->OnActorDied(second);  // a second report of the same death
    EXPECT_EQ(world->AliveEnemiesBySpawnPointHead.at("21"), 0);
    EXPECT_EQ(world->AliveEnemyCountFromPreset, 0);
    EXPECT_EQ(world->AliveEnemyCountFromEnemySpawnerReserve, 0);

    // The group has no entry at all. The death then creates one at 0, not at -1.
    ASSERT_FALSE(world->AliveEnemiesBySpawnPointHead.contains("22"));
    world->OnActorDied(zombie);
    EXPECT_EQ(world->AliveEnemiesBySpawnPointHead.at("22"), 0);
    // The zombie was also a forced target, so its death has to take it out of that list as well as
    // out of the enemies.
    EXPECT_TRUE(world->EnemyForceTargets.empty());
    EXPECT_TRUE(world->currentEnemies.empty());
}

TEST_F(SpawningTest, TheNearestLivingEnemyMustBeStrictlyWithinTheDistance) {
    engine::Node* origin = engine::Node::Create("Origin");
    Actor* atTen = Enemy(kRifleSoldierRecord, glm::vec3(10.0f, 0.0f, 0.0f));
    // The only enemy stands exactly 10 away, which does not count as within 10.
    EXPECT_EQ(world->FindDistanceClosestEnemy(origin, false, 10.0f), nullptr);
    // This enemy and the next are both 9.5 away on opposite sides, so only the order of
    // registration can decide between them.
    Actor* inside = Enemy(kRifleSoldierRecord, glm::vec3(0.0f, 0.0f, -9.5f));
    Actor* tie = Enemy(kRifleSoldierRecord, glm::vec3(0.0f, 0.0f, 9.5f));
    EXPECT_EQ(world->FindDistanceClosestEnemy(origin, false, 10.0f), inside);  // the earlier on a tie
    // At 11 the enemy at 10 is in range too, but the nearest still wins over the one registered
    // first.
    EXPECT_EQ(world->FindDistanceClosestEnemy(origin, false, 11.0f), inside);
    // A dead one is passed over.
    inside->GetNode()->GetComponent<CharacterHealth>()->Deal([] {
        Hit hit;
        // Far more than any health or armour the record could have, so a single hit kills.
        hit.Damage = 1e6f;
        return hit;
    }());
    EXPECT_EQ(world->FindDistanceClosestEnemy(origin, false, 10.0f), tie);

    // Itself left out, the query from an enemy finds its nearest neighbour.
    EXPECT_EQ(world->FindDistanceClosestEnemy(tie->GetNode(), true, 30.0f), atTen);
    // With the flag off the enemy finds itself at distance 0. With it on, atTen is nearest at
    // about 13.8, the root of 10 x 10 + 9.5 x 9.5.
    EXPECT_EQ(world->FindDistanceClosestEnemy(tie->GetNode(), false, 30.0f), tie);
    EXPECT_EQ(world->FindDistanceClosestFriend(origin, false, 100.0f), nullptr);
}

TEST_F(SpawningTest, TheTargetIsThePlayerElseARandomPointNearTheOrigin) {
    engine::Node* origin = engine::Node::Create("Origin");
    // Away from zero on each axis, so a point picked around the world's origin instead would fall
    // outside the limits.
    origin->SetPosition(glm::vec3(100.0f, 2.0f, -50.0f));
    // The point is random, so one draw would prove little; twenty are checked against the limit of
    // 5 on x and z.
    for (int i = 0; i < 20; ++i) {
        const glm::vec3 target = world->GetTargetPosition(origin);
        EXPECT_FLOAT_EQ(target.y, 2.0f);
        EXPECT_LE(std::abs(target.x - 100.0f), 5.0f);
        EXPECT_LE(std::abs(target.z + 50.0f), 5.0f);
    }
    world->PlayerDeadPos = glm::vec3(1.0f, 0.0f, 1.0f);
    Actor* player = SpawnPlayer();
    // Once there is a player the answer is its exact position, however far from the origin node it
    // is.
    EXPECT_EQ(world->GetTargetPosition(origin), player->GetNode()->Position());
}

// --- the armour-break reaction --------------------------------------------------------------------------

class ArmorBreakTest : public SpawningTest {
protected:
    // Adds a spawned player and a counter of armour-break events to the base fixture. A failed
    // ASSERT in here keeps the test body from running, so the tests use player and health without
    // checking them.
    void SetUp() override {
        SpawningTest::SetUp();
        // Empty templates stand in for the effects: the pool can spawn and count them without
        // their real content. They have to be registered before the first armour break.
        for (const char* path : Texts::ArmorBreakEffectPath)
            engine::TemplateLibrary::RegisterTemplate(path, [](engine::Node&) {});
        player = SpawnPlayer();
        ASSERT_NE(player, nullptr);
        health = player->GetNode()->GetComponent<CharacterHealth>();
        // The listener refers to this fixture; the base TearDown empties the dispatcher before the
        // fixture is destroyed.
        EventDispatcher::AddEventListener(Texts::EventOnArmorBreak, token, [this] { ++breaks; });
    }
    /// A hit exactly as large as the armour the player still has.
    void BreakArmor() {
        // 10 armour against 10 damage ends at exactly 0, the smallest hit that still breaks it.
        health->Armor = 10.0f;
        Hit hit;
        hit.Damage = 10.0f;
        health->Deal(hit);
    }
    // Pools are found by the file name at the end of the path. A template that was never spawned
    // has no pool, which counts as 0.
    static size_t Spawned(const char* path) {
        const PrefabPool* pool = GamePoolManager::Instance().entityPool()->GetPrefabPool(
            std::filesystem::path(path).filename().string());
        return pool ? pool->SpawnedCount() : 0;
    }

    Actor* player = nullptr;
    CharacterHealth* health = nullptr;
    EventToken token;
    int breaks = 0;
};

// The tip is armed but the player is not aiming, so the break shows in the event and the effects,
// while the slow motion does not start and the tip stays armed.
TEST_F(ArmorBreakTest, NotAimingRaisesTheEventAndPlaysBothEffectsWithoutSlowMotion) {
    player->IsHurtTips = true;
    BreakArmor();
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(world->StartHurtEffect(), 0.0f);
    EXPECT_TRUE(player->IsHurtTips);
    for (const char* path : Texts::ArmorBreakEffectPath) EXPECT_EQ(Spawned(path), 1u) << path;

    // Shown at the player's effect point, and back in the pool after their life.
    ASSERT_EQ(hub->effects.size(), 2u);
    Step(2);
    // The distance is compared only when the character has this point; the life of the effects is
    // checked either way.
    if (engine::Node* point = player->EffectPoint("ef_00")) {
        for (const auto& effect : hub->effects) {
            ASSERT_NE(effect.Get(), nullptr);
            EXPECT_TRUE(effect->ActiveSelf());
            // Placed once, while the animated point goes on moving.
            EXPECT_LT(glm::distance(effect->Position(), point->Position()), 0.05f);
        }
    }
    // Long enough for the effects to run out and return to the pool by themselves.
    Step(200);
    for (const char* path : Texts::ArmorBreakEffectPath) EXPECT_EQ(Spawned(path), 0u) << path;

    // No armour left before the hit: no reaction at all.
    health->Armor = 0.0f;
    // Damage goes through with the armour already at 0. The count staying at 1 shows that the
    // event marks the loss of armour and not each hit taken without it.
    Hit hit;
    hit.Damage = 5.0f;
    health->Deal(hit);
    EXPECT_EQ(breaks, 1);
}

// Slow motion needs both the armed tip and aiming. It uses the tip up, so it cannot start again
// until the tip is armed anew.
TEST_F(ArmorBreakTest, AimingStartsTheSlowMotionOnceUntilTheTipIsArmedAgain) {
    struct Case {
        bool hurtTips;
        bool aiming;
        bool slowMotion;
    };
    // Aiming with the tip armed; aiming again before it is armed again; armed but not aiming.
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.hurtTips << c.aiming);
        // Ends the slow motion a previous case may have started, so that each case begins at 0.
        world->OnPlayerHurtEnd();
        player->IsHurtTips = c.hurtTips;
        player->Motor()->IsHoldFire = c.aiming;
        BreakArmor();
        EXPECT_EQ(world->StartHurtEffect(), c.slowMotion ? StaticDatas::ArmorBreakTime : 0.0f);
        // The tip is used up only in the case where slow motion began; armed without aiming, it
        // stays armed.
        EXPECT_EQ(player->IsHurtTips, c.hurtTips && !c.slowMotion);
    }
    // The event was raised in all three cases, so it does not depend on the slow motion.
    EXPECT_EQ(breaks, 3);

    // A slow motion in progress is set up by hand, so the end can be checked without waiting for
    // it: the start time goes back to 0 and the time scale to 1.
    engine::Time::SetTimeScale(0.2f);
    world->startHurtEffect = 1.0f;
    world->OnPlayerHurtEnd();
    EXPECT_EQ(world->StartHurtEffect(), 0.0f);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(ArmorBreakTest, AnEffectThePoolCannotGiveIsSkipped) {
    // Only the first of the two effects is refused. The second must still appear, so a failed
    // spawn may not end the loop over the paths.
    CapPool(Texts::ArmorBreakEffectPath[0], 0);
    BreakArmor();
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(Spawned(Texts::ArmorBreakEffectPath[0]), 0u);
    EXPECT_EQ(Spawned(Texts::ArmorBreakEffectPath[1]), 1u);
}

}  // namespace
}  // namespace game::test
