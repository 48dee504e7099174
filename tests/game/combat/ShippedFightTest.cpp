// The shipped player and a shipped enemy soldier fight with shipped weapons on the motor test scene: the
// player's slots come from a profile loadout of real weapon ids through the slot set-up, the enemy holds
// its template's own gun, the data tables are the shipped ones, and both are driven by their motors' aim
// and fire requests (no AI).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/BattleState.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Gun.h"
#include "game/combat/ProjectileScript.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Texts.h"
#include "game/core/audio/AudioManager.h"
#include "game/data/AIConfig.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/profile/UserData.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/data/FakeBattleWorld.h"

namespace game::test {
namespace {

constexpr int kPlayerRecord = 101;
constexpr int kRifleSoldierRecord = 201;
constexpr int kRifle = 1021;           // slot 1
constexpr int kRocketLauncher = 1071;  // slot 2
// The open floor of the scene ("Spawns/Flat"): the player there, the enemy 12 ahead facing it.
constexpr glm::vec3 kFlat(30.0f, 0.0f, -30.0f);

std::string Lines(const engine::LogCapture& capture) {
    std::string text;
    for (const auto& line : capture.Lines()) text += line.text + "\n";
    return text;
}

class ShippedFightTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameplayComponentTypes::Register();
        CharacterMotor::RegisterComponentType();
        engine::NavMesh::RegisterComponentTypes();
        GameDataManager::Clear();
        GameDataManager::LoadStaticDatas();
        UserData::CharacterInventorys.clear();
        UserData::CharacterInventorys[1] = kRifle;
        UserData::CharacterInventorys[2] = kRocketLauncher;
        IBattleWorld::Current = &battle;
        BattleManager::Current = std::make_shared<BattleManager>();
        capture = std::make_unique<engine::LogCapture>();
        ASSERT_NE(engine::SceneLoader::LoadScene("Scenes/ActorTest"), nullptr);
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        game::test::SetBattleRunning(true);
        engine::Node::Create("AudioManager")->AddComponent<AudioManager>();
        app.app->Step();

        player = Spawn(kPlayerRecord, "Avatars/Player_101", kFlat, 0.0f, 0);
        enemy = Spawn(kRifleSoldierRecord, "Avatars/Enemy_Soldier_Rifle",
                      kFlat + glm::vec3(0.0f, 0.0f, 12.0f), 180.0f, 2);
        ASSERT_TRUE(player && enemy);
        Frames(30);
    }
    void TearDown() override {
        AudioManager::CleanupAudioSources();
        capture.reset();
        app.app.reset();
        BattleManager::Current.reset();
        IBattleWorld::Current = nullptr;
        UserData::CharacterInventorys.clear();
        GameDataManager::Clear();
    }

    /// Spawns the record's character from its template at the position, facing the yaw, and sets it up as
    /// the battle does (the player is the world's player before its set-up).
    CharacterMotor* Spawn(int record, const std::string& path, glm::vec3 at, float yaw, int group) {
        auto info = GameDataManager::ActorInfos->find(record);
        EXPECT_NE(info, GameDataManager::ActorInfos->end());
        engine::Node* node =
            BattleManager::Current->GameFxSpawner(path, at, glm::quat(glm::radians(glm::vec3(0, yaw, 0))));
        EXPECT_NE(node, nullptr);
        if (!node || info == GameDataManager::ActorInfos->end()) return nullptr;
        auto* actor = node->GetComponent<Actor>();
        actor->GroupId = group;
        if (group == 0) world->CurrentPlayer = actor;
        const AIConfig noAI;
        actor->Init(info->second, &noAI);
        return node->GetComponent<CharacterMotor>();
    }

    void Frames(int count, const std::function<void()>& each = {}) {
        for (int i = 0; i < count; ++i) {
            if (each) each();
            app.app->Step();
        }
    }
    bool FramesUntil(const std::function<bool()>& done, int count, const std::function<void()>& each = {}) {
        for (int i = 0; i < count && !done(); ++i) Frames(1, each);
        return done();
    }

    static glm::vec3 Chest(const CharacterMotor* motor) {
        return motor->GetNode()->Position() + glm::vec3(0.0f, 1.3f, 0.0f);
    }
    /// What a hit wears down: armour first, then health.
    static float Health(const CharacterMotor* motor) {
        const auto* health = motor->GetNode()->GetComponent<CharacterHealth>();
        return health->Health + health->Armor;
    }
    static Gun* HeldGun(const CharacterMotor* motor) {
        return dynamic_cast<Gun*>(motor->EquippedWeapon().Gun());
    }
    /// One frame of the motor's requests as a shooter's brain makes them: aim at the point, fire, and the
    /// shot's line onto it.
    static void FireAt(CharacterMotor* motor, glm::vec3 target) {
        motor->SetAimTarget(target);
        motor->InputAim();
        motor->InputFire();
        motor->SetGunTargetRandomPos(target, 0.0f);
    }

    ScratchApp app;
    FakeBattleWorld battle;
    GameWorld* world = nullptr;
    std::unique_ptr<engine::LogCapture> capture;
    CharacterMotor* player = nullptr;
    CharacterMotor* enemy = nullptr;
};

TEST_F(ShippedFightTest, BothSidesShootEachOtherAndThePlayersRifleEmptiesAndReloads) {
    // The slots: the loadout's weapons in their slots, the first one in hand; the enemy holds its own gun.
    CharacterInventory* slots = player->GetNode()->GetComponent<CharacterInventory>();
    ASSERT_EQ(slots->WeaponDic.size(), 2u);
    Gun* rifle = HeldGun(player);
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->WeaponId, kRifle);
    EXPECT_EQ(slots->CurrentSlotId, 1);
    Gun* enemyGun = HeldGun(enemy);
    ASSERT_NE(enemyGun, nullptr) << "the soldier's template holds its gun";
    EXPECT_EQ(enemyGun->WeaponId, GameDataManager::ActorInfos->at(kRifleSoldierRecord)->WeaponId);

    const float playerHealth = Health(player), enemyHealth = Health(enemy);
    const int magazine = rifle->MagazineSize, reserve = rifle->BulletInventory;
    ASSERT_GT(magazine, 0);
    ASSERT_GE(reserve, magazine);
    ASSERT_EQ(rifle->LoadedBullets, magazine);

    // Both fire until the player's magazine is empty.
    ASSERT_TRUE(FramesUntil([&] { return rifle->LoadedBullets == 0; }, 600,
                            [&] {
                                FireAt(player, Chest(enemy));
                                FireAt(enemy, Chest(player));
                            }));
    EXPECT_LT(Health(enemy), enemyHealth) << "the player's shots land";
    EXPECT_LT(Health(player), playerHealth) << "the enemy's shots land";
    EXPECT_GT(enemy->FiredCount, 0);

    // The reload request: the reserve pays for a full magazine.
    player->InputReload();
    ASSERT_TRUE(player->IsReloading());
    ASSERT_TRUE(FramesUntil([&] { return !player->IsReloading(); }, 600));
    EXPECT_EQ(rifle->LoadedBullets, magazine);
    EXPECT_EQ(rifle->BulletInventory, reserve - magazine);
    EXPECT_EQ(capture->Count(engine::LogLevel::Warning) + capture->Count(engine::LogLevel::Error), 0u)
        << Lines(*capture);
}

TEST_F(ShippedFightTest, TheRocketFliesAndItsBlastHurtsEveryoneInItsRadius) {
    CharacterInventory* slots = player->GetNode()->GetComponent<CharacterInventory>();
    player->SetEquipWeapon(slots->WeaponDic.at(2));
    ASSERT_TRUE(FramesUntil(
        [&] {
            Gun* held = HeldGun(player);
            return held && held->WeaponId == kRocketLauncher &&
                   player->GetWeaponEquipState() == WeaponEquipState::Equipped;
        },
        240));
    Gun* launcher = HeldGun(player);
    const int loaded = launcher->LoadedBullets;
    ASSERT_GT(loaded, 0);

    // Aimed at the ground a metre short of the enemy; a second soldier stands 3 to the side, off the line
    // of fire: only the blast (radius 4) can reach it.
    CharacterMotor* bystander = Spawn(kRifleSoldierRecord, "Avatars/Enemy_Soldier_Rifle",
                                      kFlat + glm::vec3(3.0f, 0.0f, 12.0f), 180.0f, 2);
    ASSERT_NE(bystander, nullptr);
    Frames(5);
    const float enemyHealth = Health(enemy), bystanderHealth = Health(bystander);
    const glm::vec3 ground = enemy->GetNode()->Position() + glm::vec3(0.0f, 0.0f, -1.0f);
    ASSERT_TRUE(
        FramesUntil([&] { return launcher->LoadedBullets < loaded; }, 240, [&] { FireAt(player, ground); }));
    std::vector<ProjectileScript*> flying;
    engine::SceneManager& scenes = *engine::SceneManager::Current();
    std::vector<engine::Scene*> all = scenes.Scenes();
    all.push_back(scenes.PersistentScene());
    for (engine::Scene* scene : all)
        for (engine::Node* root : scene->RootNodes())
            for (auto* projectile : root->GetComponentsInChildren<ProjectileScript>(true))
                if (!projectile->IsDespawned()) flying.push_back(projectile);
    ASSERT_EQ(flying.size(), 1u) << "one rocket in flight";
    const glm::vec3 launched = flying[0]->GetNode()->Position();
    EXPECT_EQ(Health(enemy), enemyHealth) << "nothing yet: the rocket is on its way";
    EXPECT_EQ(Health(bystander), bystanderHealth);

    Frames(2);
    ASSERT_FALSE(flying[0]->IsDespawned());
    EXPECT_GT(glm::distance(flying[0]->GetNode()->Position(), launched), 0.1f) << "it flies";
    ASSERT_TRUE(FramesUntil([&] { return flying[0]->IsDespawned(); }, 300));
    Frames(2);
    EXPECT_LT(Health(enemy), enemyHealth);
    EXPECT_LT(Health(bystander), bystanderHealth) << "the blast reaches a soldier beside the impact";
    EXPECT_EQ(capture->Count(engine::LogLevel::Warning) + capture->Count(engine::LogLevel::Error), 0u)
        << Lines(*capture);
}

}  // namespace
}  // namespace game::test
