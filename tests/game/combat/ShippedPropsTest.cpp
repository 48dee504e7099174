// The shipped battle props, barrel, emitter and super fires, played headless with the shipped tables: each
// super fire fired over its map's battle scene, the barrel of a battle scene blowing up, the commander's
// force field taking a shot through its hole only, and every prop a summoning buff places.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/OcclusionCulling.h"
#include "engine/resource/Resources.h"
#include "engine/template/SceneLoader.h"
#include "game/actors/BodyPart.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/DynamicBuffData.h"
#include "game/combat/ExplosiveBarrelScript.h"
#include "game/combat/ProjectileScript.h"
#include "game/combat/PropBase.h"
#include "game/combat/PropDisguiseBox.h"
#include "game/combat/PropForceFieldEmitter.h"
#include "game/combat/PropLandmine.h"
#include "game/combat/PropResistantWall.h"
#include "game/combat/SuperFireHandler.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/data/AIConfig.h"
#include "game/data/BigMapInfo.h"
#include "game/data/BuffData.h"
#include "game/data/GameDataManager.h"
#include "game/data/SuperFireInfo.h"
#include "game/data/profile/UserData.h"
#include "tests/game/combat/ThrowFixture.h"

namespace game::test {
namespace {

class ShippedPropsTest : public ThrowFixture {
protected:
    void SetUp() override {
        ThrowFixture::SetUp();
        CharacterMotor::RegisterComponentType();
        GameDataManager::LoadStaticDatas();
        ASSERT_TRUE(GameDataManager::SuperFireInfos && GameDataManager::BuffDatas);
    }
    void TearDown() override {
        engine::OcclusionCulling::Clear();
        ThrowFixture::TearDown();
        GameDataManager::Clear();
    }

    static void LoadBattleScene(const std::string& name) {
        engine::LogCapture log;
        ASSERT_NE(engine::SceneLoader::LoadScene(name, true), nullptr) << name;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u) << name;
    }

    /// A plain projectile of the owner's (40 damage, no blast) from one point toward another, followed for
    /// a second.
    void Shoot(Actor* owner, glm::vec3 from, glm::vec3 to) {
        if (!engine::TemplateLibrary::Load("Test/Shell"))
            engine::TemplateLibrary::RegisterTemplate("Test/Shell", [](engine::Node& root) {
                root.SetLayer(Layers::Get().MissileLayer);
                auto* sphere = root.AddComponent<engine::SphereCollider>();
                sphere->SetRadius(0.05f);
                sphere->SetIsTrigger(true);
                root.AddComponent<engine::RigidBody>()->SetUseGravity(false);
                root.AddComponent<ProjectileScript>()->force = 30.0f;
            });
        const auto shell = engine::TemplateLibrary::Load("Test/Shell");
        engine::Node* shot = shell->Instantiate(from, engine::Quat::LookRotation(to - from));
        auto* projectile = shot->GetComponent<ProjectileScript>();
        projectile->WeaponInfo = std::make_shared<WeaponInfo>();
        projectile->Owner = owner;
        projectile->GroupId = owner->GroupId;
        projectile->OriginPrefab = shell;
        Hit hit;
        hit.Damage = 40.0f;
        hit.Attacker = owner->GetNode();
        projectile->Init(hit);
        Step(60);
    }

    /// The scene of the first map (variant A) whose super fire the record is.
    static std::string SceneOfSuperFire(int id) {
        for (const auto& map : *GameDataManager::bigMapInfosA)
            if (map && map->SuperFireId == id) return map->SceneName;
        return {};
    }
};

TEST_F(ShippedPropsTest, EachShippedSuperFireBombardsTheEnemiesOfItsMapAfterItsCutScene) {
    auto* handler = engine::Node::Create("SuperFire")->AddComponent<SuperFireHandler>();
    world->SuperFireHandler = handler;
    engine::Node* hud = engine::Node::Create("HUD");
    Actor* player = Thrower();
    for (const auto& info : *GameDataManager::SuperFireInfos) {
        if (!info) continue;
        SCOPED_TRACE(info->Path);
        // No shipped record summons; the bombardment is the form there is to fire.
        ASSERT_EQ(info->Type, SuperFireType::Bomb);
        const std::string scene = SceneOfSuperFire(info->Id);
        ASSERT_FALSE(scene.empty()) << "no map fires it";
        LoadBattleScene(scene);
        EXPECT_TRUE(engine::Resources::LoadClip(info->SoundPath).has_value()) << info->SoundPath;
        auto record = GameDataManager::WeaponInfoDic.at(info->WeaponId);
        ASSERT_GT(record->ExplodeRadius, 0.0f);

        engine::LogCapture log;
        engine::Node* shipped = engine::TemplateLibrary::Instantiate(info->Path);
        ASSERT_NE(shipped, nullptr);
        EXPECT_FALSE(shipped->ActiveSelf());
        world->SceneSuperFire = shipped;
        world->SuperFireInfo = info;
        // Two enemies more than a blast across apart: each blast falls by one of them.
        const float apart = 2.0f * record->ExplodeRadius + 4.0f;
        Actor* left = Target(2, glm::vec3(-apart / 2, 0.0f, 18.0f), 1000000);
        Actor* right = Target(2, glm::vec3(apart / 2, 0.0f, 18.0f), 1000000);
        world->currentEnemies.clear();
        world->currentEnemies[left->UniqueId] = left;
        world->currentEnemies[right->UniqueId] = right;

        const glm::vec3 leftAt = left->GetNode()->Position();
        const glm::vec3 rightAt = right->GetNode()->Position();
        handler->StartSuperFire(hud);
        Step(2);
        EXPECT_FALSE(hud->ActiveSelf());
        EXPECT_TRUE(shipped->ActiveSelf());
        ASSERT_TRUE(world->SuperFireCamera);
        EXPECT_TRUE(world->SuperFireCamera->GetNode()->IsChildOf(*shipped));
        EXPECT_TRUE(engine::OcclusionCulling::IsRegistered(world->SuperFireCamera.Get()));
        EXPECT_TRUE(HitsOf(left).empty());  // nothing falls during the cut-scene
        Step(60 * 4 + info->AttackCount * 20);
        EXPECT_TRUE(hud->ActiveSelf());
        EXPECT_FALSE(shipped->ActiveSelf());
        EXPECT_FALSE(world->SuperFireCamera);

        // The points fall a unit beside each enemy in turn, where they stood when the blasts began (the
        // first blasts throw them about).
        const std::vector<glm::vec3>& points = handler->LastPoints();
        ASSERT_EQ(points.size(), static_cast<size_t>(info->AttackCount));
        for (size_t i = 0; i < points.size(); ++i) {
            const glm::vec3 stood = i % 2 == 0 ? leftAt : rightAt;
            EXPECT_FLOAT_EQ(std::abs(points[i].x - stood.x), 1.0f) << i;
            EXPECT_FLOAT_EQ(std::abs(points[i].z - stood.z), 1.0f) << i;
        }
        const float damage = SuperFireHandler::BombDamage(record->GetLevelAttack(false, 0),
                                                          UserData::CalculateSelectedBigMapIndex(), 0);
        for (Actor* enemy : {left, right}) {
            ASSERT_FALSE(HitsOf(enemy).empty());
            EXPECT_FLOAT_EQ(HitsOf(enemy)[0].Damage, damage);
            EXPECT_EQ(HitsOf(enemy)[0].Attacker.Get(), player->GetNode());
            EXPECT_TRUE(HitsOf(enemy)[0].IsExplosion);
        }
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);
        engine::Object::Destroy(shipped);
        world->SceneSuperFire = nullptr;
    }
}

TEST_F(ShippedPropsTest, TheBarrelOfTheBattleSceneBlowsUpOnceAndHurtsWhoStandsNearIt) {
    LoadBattleScene("Battle_BootCamp");
    std::vector<ExplosiveBarrelScript*> barrels = FindAll<ExplosiveBarrelScript>();
    ASSERT_EQ(barrels.size(), 1u);
    ExplosiveBarrelScript* barrel = barrels[0];
    engine::Handle<engine::Node> node(barrel->GetNode());
    EXPECT_TRUE(GameHelper::IsDamageable(node.Get()));            // shots and blasts count it
    EXPECT_NE(node->GetComponent<engine::RigidBody>(), nullptr);  // a projectile meets it as a barrel
    ASSERT_TRUE(barrel->destroyedBarrelPrefab && barrel->explosionPrefab);
    const auto record = GameDataManager::WeaponInfoDic.at(ExplosiveBarrelScript::BarrelWeaponId);

    const glm::vec3 at = node->Position();
    Actor* player = Thrower(true, at + glm::vec3(0.0f, 0.0f, -15.0f));
    Actor* near = Target(2, at + glm::vec3(2.0f, 0.0f, 0.0f), 100000);
    Actor* far = Target(2, at + glm::vec3(record->ExplodeRadius + 3.0f, 0.0f, 0.0f), 100000);
    Step(2);
    barrel->Owner = player;
    barrel->currentHitStruct.Damage = 300.0f;
    barrel->explode = true;
    Step(3);
    EXPECT_TRUE(node);  // it waits its short delay first
    EXPECT_TRUE(HitsOf(near).empty());
    Step(20);
    EXPECT_FALSE(node);
    ASSERT_EQ(HitsOf(near).size(), 1u);
    EXPECT_TRUE(HitsOf(near)[0].IsExplosion);
    EXPECT_FLOAT_EQ(HitsOf(near)[0].Damage, 300.0f);
    EXPECT_TRUE(HitsOf(far).empty());
    EXPECT_NE(engine::SceneManager::Current()->FindNode("ExplosiveBarrel_Destroyed(Clone)"), nullptr);
    Step(200);
    EXPECT_EQ(HitsOf(near).size(), 1u);
    EXPECT_EQ(engine::SceneManager::Current()->FindNode("ExplosiveBarrel_Destroyed(Clone)"), nullptr);
}

TEST_F(ShippedPropsTest, TheCommandersForceFieldTakesAShotThroughItsHoleAndStopsOneBesideIt) {
    const auto info = GameDataManager::ActorInfos->at(403);
    engine::LogCapture log;
    engine::Node* node = GamePoolManager::Instance().Spawn(
        "Avatars/" + info->Prefab, glm::vec3(0.0f, 0.0f, 20.0f), engine::Quat::Euler(0.0f, 180.0f, 0.0f));
    ASSERT_NE(node, nullptr);
    auto* boss = node->GetComponent<Actor>();
    boss->GroupId = 2;
    const AIConfig noAI;
    boss->Init(info, &noAI);
    auto* emitter = node->GetComponentInChildren<PropForceFieldEmitter>();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->Owner.Get(), boss);
    EXPECT_EQ(emitter->GetNode()->Layer(), Layers::Get().ForceFieldLayer);
    ASSERT_TRUE(emitter->EmitterHole && emitter->EmitterShield && emitter->Emitter && emitter->EmitterFX);
    Step(30);
    EXPECT_FALSE(emitter->IsAlive());  // its birth clip plays first
    Step(50);
    ASSERT_TRUE(emitter->IsAlive());
    EXPECT_TRUE(boss->Motor()->IsInvincible);
    EXPECT_TRUE(emitter->EmitterFX->ActiveSelf());

    Actor* player = Thrower();
    // Shots along the way out of the hole: one at the middle of the shield meets it in the hole, one
    // aimed 0.55 to the side meets it beside the hole.
    const glm::vec3 centre = emitter->GetNode()->Position();
    const glm::vec3 out = glm::normalize(emitter->EmitterHole->GetNode()->Position() - centre);
    const glm::vec3 side = glm::normalize(glm::cross(out, glm::vec3(0.0f, 1.0f, 0.0f)));
    const float full = emitter->Health;
    Shoot(player, centre + side * 0.55f + out * 15.0f, centre + side * 0.55f);
    EXPECT_FLOAT_EQ(emitter->Health, full);
    Shoot(player, centre + out * 15.0f, centre);
    EXPECT_FLOAT_EQ(emitter->Health, full - 40.0f);
    EXPECT_TRUE(boss->IsAlive());

    // Destroyed, it plays its death and leaves the commander shut down and open to hits.
    Hit lethal;
    lethal.Damage = full;
    emitter->Deal(lethal);
    EXPECT_TRUE(boss->Motor()->IsShutdown());
    Step(60);
    EXPECT_FALSE(boss->Motor()->IsInvincible);
    EXPECT_FALSE(emitter->EmitterShield->Enabled());
    EXPECT_FALSE(emitter->EmitterFX->ActiveSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(ShippedPropsTest, EverySummoningBuffPlacesItsPropForItsOwner) {
    Actor* player = Thrower();
    Step(2);
    int placed = 0;
    for (const auto& data : *GameDataManager::BuffDatas) {
        if (!data || data->AffectType != BuffType::Summon || data->SummonType != SummonType::Prop) continue;
        SCOPED_TRACE(data->SummonPropPath);
        engine::LogCapture log;
        Hit at;
        at.Position = glm::vec3(4.0f, 1.2f, 6.0f);  // where a killed enemy was hit
        ActorBuffManager& buffs = *player->ActorBuffManager;
        buffs.AddBuff(data, player->GetNode(), at);
        ASSERT_EQ(buffs.RunningBuffs().size(), 1u);
        engine::Node* slave = buffs.RunningBuffs()[0]->SummonBuffSlave.Get();
        ASSERT_NE(slave, nullptr);
        PropBase* prop = slave->GetComponent<PropBase>();
        ASSERT_NE(prop, nullptr);
        ++placed;
        EXPECT_EQ(prop->Owner(), player);
        engine::Node* node = prop->GetNode();
        if (auto* mine = node->GetComponent<PropLandmine>()) {
            ASSERT_NE(mine->Weapon(), nullptr);
            EXPECT_GT(mine->Weapon()->ExplodeRadius, 0.0f);
            EXPECT_NEAR(node->Position().y, 0.0f, 1e-3f);  // snapped to the ground below
            Actor* enemy = Target(2, node->Position() + glm::vec3(0.5f, 0.0f, 0.0f), 100000);
            Step(3);
            EXPECT_TRUE(mine->HasExploded());
            EXPECT_EQ(HitsOf(enemy).size(), 1u);
        }
        if (auto* wall = node->GetComponent<PropResistantWall>()) {
            ASSERT_TRUE(wall->BodyPart);
            EXPECT_EQ(wall->BodyPart->Owner.Get(), player);
            EXPECT_EQ(wall->BodyPart->GetNode()->Layer(), Layers::Get().ResistantWallLayer);
            // Standing before its owner, it stops the other side's shot and lets the owner's through.
            Step();
            const glm::vec3 ahead = player->GetNode()->Forward();
            const glm::vec3 chest = player->GetNode()->Position() + glm::vec3(0.0f, 1.0f, 0.0f);
            Actor* enemy = Target(2, player->GetNode()->Position() + ahead * 12.0f, 100000);
            Step();
            Shoot(enemy, chest + ahead * 10.0f, chest);
            EXPECT_TRUE(HitsOf(player).empty());
            Shoot(player, chest, chest + ahead * 12.0f);
            EXPECT_EQ(HitsOf(enemy).size(), 1u);
            // Nor does it stand within the reach where the motor lowers a gun pointed into an obstacle.
            const Layers& layers = Layers::Get();
            EXPECT_FALSE(engine::Physics::Raycast(
                player->Motor()->VirtualHead(), ahead, 1.2f,
                static_cast<uint32_t>(layers.CoverLayerMasks | layers.ObstacleLayerMasks),
                engine::QueryTriggers::Ignore));
        }
        if (node->GetComponent<PropDisguiseBox>() || node->GetComponent<PropResistantWall>()) {
            Step();
            EXPECT_NEAR(glm::length(node->Position() - player->GetNode()->Position()), 0.0f, 1e-3f);
        }
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);
        const std::vector<std::shared_ptr<DynamicBuffData>> running = buffs.RunningBuffs();
        for (const auto& buff : running) buffs.RemoveBuff(buff);
    }
    EXPECT_GE(placed, 5);  // the wall, the box, the mine and the two area props
}

}  // namespace
}  // namespace game::test
