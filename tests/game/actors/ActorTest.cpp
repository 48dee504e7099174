/*
 * Pins down what a pooled actor promises over its lives: ids that rise from spawn to spawn, a
 * static registry that follows enabling, disabling and despawning, and an Init that rebuilds the
 * per-life state. The tests spawn actors through the fixture, change one thing, then ask the actor
 * or the registry again, stepping frames where time has to pass. The registry and the id counter
 * are static state, so the tests compare ids with one another and not with fixed numbers. The last
 * tests cover the fallback answers of an actor without its companion components and the memory of
 * whom it hit.
 */
#include <gtest/gtest.h>

#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Object.h"
#include "game/actors/Actor.h"
#include "game/actors/Actors.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/CharacterActiveSkill.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Hit.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {
namespace {

using ActorTest = BattleFixture;

TEST_F(ActorTest, EverySpawnIsANewLifeWithAHigherId) {
    Actor* first = Spawn();
    const int id = first->UniqueId;
    EXPECT_GE(id, 1);
    engine::Node* node = first->GetNode();
    GamePoolManager::Instance().Despawn(node);
    Step();
    Actor* again = Spawn();
    ASSERT_EQ(again->GetNode(), node);  // the pool gave the same object back
    // The node is reused, so its address cannot tell two lives apart; the higher id is what does.
    EXPECT_GT(again->UniqueId, id);
    // One spawn takes one id: the counter stands just past the newest actor's.
    EXPECT_EQ(Actor::NextUniqueId(), again->UniqueId + 1);
    // Bounds extents are half sizes, hence the doubling to get the full height.
    EXPECT_FLOAT_EQ(again->Height(),
                    node->GetComponent<engine::CapsuleCollider>()->GetBounds().extents.y * 2.0f);
}

TEST_F(ActorTest, TheRegistryFollowsEnableDisableAndDespawn) {
    Actor* a = Spawn();
    Actor* b = Spawn();
    ASSERT_EQ(Actors::Count(), 2);
    EXPECT_EQ(Actors::Get(0), a);
    EXPECT_EQ(Actors::Get(b->GetNode()), b);
    // With two entries, index 5 is past the end and gives null, not a failure.
    EXPECT_EQ(Actors::Get(5), nullptr);

    Actors::Register(a);  // twice: one entry
    EXPECT_EQ(Actors::Count(), 2);

    a->SetEnabled(false);
    EXPECT_EQ(Actors::All(), (std::vector<Actor*>{b}));
    EXPECT_EQ(Actors::Get(a->GetNode()), nullptr);
    a->SetEnabled(true);
    // Enabling appends: the order goes from a, b to b and then b, a, so an index is not a lasting
    // handle to an actor.
    EXPECT_EQ(Actors::All(), (std::vector<Actor*>{b, a}));

    GamePoolManager::Instance().Despawn(b->GetNode());
    EXPECT_EQ(Actors::All(), (std::vector<Actor*>{a}));
    // The despawn above had to show in the registry at once; the destroy is given a frame before
    // the count is read.
    engine::Object::Destroy(a->GetNode());
    Step();
    EXPECT_EQ(Actors::Count(), 0);
}

TEST_F(ActorTest, TheRegistryAnswersForEveryObjectAfterManyComeAndGo) {
    std::vector<Actor*> actors;
    for (int i = 0; i < 48; ++i) actors.push_back(Spawn());
    // Every other one leaves: the others, sharing whatever quick-reject bits they share, stay found.
    for (size_t i = 0; i < actors.size(); i += 2) actors[i]->SetEnabled(false);
    // Even indices were disabled and must give null, odd ones themselves: index 6 gives null,
    // index 7 gives actors[7].
    for (size_t i = 0; i < actors.size(); ++i)
        EXPECT_EQ(Actors::Get(actors[i]->GetNode()), i % 2 == 0 ? nullptr : actors[i]) << i;
    for (size_t i = 0; i < actors.size(); i += 2) actors[i]->SetEnabled(true);
    for (Actor* actor : actors) EXPECT_EQ(Actors::Get(actor->GetNode()), actor);
    // An object that is no actor's, a bone of one, is not one.
    engine::Node* bone = engine::Node::Create("Bone", actors[0]->GetNode());
    EXPECT_EQ(Actors::Get(bone), nullptr);
    // Get also takes an index, so the cast states that the node lookup is meant; a null node is
    // answered with null.
    EXPECT_EQ(Actors::Get(static_cast<const engine::Node*>(nullptr)), nullptr);
}

TEST_F(ActorTest, ThePlayerIsTheWorldsCurrentPlayerLifeOnly) {
    Actor* enemy = Spawn();
    EXPECT_FALSE(enemy->IsPlayer());  // no current player at all
    Actor* player = Spawn(0, true);
    EXPECT_TRUE(player->IsPlayer());
    EXPECT_FALSE(enemy->IsPlayer());
    EXPECT_TRUE(player->IsFriend());
    EXPECT_FALSE(enemy->IsFriend());

    // Clearing the world's reference is enough to end the role, as the actor keeps no player flag
    // of its own that would outlast it.
    world->CurrentPlayer.Reset();
    EXPECT_FALSE(player->IsPlayer());
}

TEST_F(ActorTest, InitSetsUpTheLifeFromTheRecordAndTheTemplate) {
    auto info = std::make_shared<ActorInfo>();
    info->SpeedWithoutAnim = 1.5f;
    info->ForceScale = 2.0f;
    engine::TemplateLibrary::RegisterTemplate("Test/Turret", [](engine::Node& root) {
        root.AddComponent<engine::CapsuleCollider>();
        root.AddComponent<engine::RigidBody>();
        root.AddComponent<engine::Animator>();
        root.AddComponent<Actor>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<CharacterInventory>();
        root.AddComponent<CharacterActiveSkill>();
        root.AddComponent<CharacterMotor>();
        engine::Node::Create("Fire_Base", &root);
        // Weapon_R sits one level below a child of the root, so Init has to search deeper than the
        // direct children to find it.
        engine::Node::Create("Weapon_R", engine::Node::Create("Arm", &root));
    });
    engine::Node* turret =
        GamePoolManager::Instance().Spawn("Test/Turret", glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    Actor* actor = turret->GetComponent<Actor>();
    // Set to something other than Undefined first, so that the check after Init proves a reset.
    actor->SpawnOrigin = SpawnOrigin::FromPreset;
    actor->Init(info);

    EXPECT_EQ(actor->Info, info);
    EXPECT_FLOAT_EQ(actor->CurrentSpeedWithoutAnim, 1.5f);
    EXPECT_FLOAT_EQ(actor->ForceScale, 2.0f);
    EXPECT_EQ(actor->SpawnOrigin, SpawnOrigin::Undefined);
    EXPECT_EQ(actor->FireBase.Get(), turret->Find("Fire_Base"));
    ASSERT_EQ(actor->EPDic.size(), 8u);
    EXPECT_EQ(actor->EPDic["Weapon_R"].Get(), turret->Find("Arm/Weapon_R"));
    // No node of this template is called ef_02, so its reference tests false, while Weapon_R above
    // resolves.
    EXPECT_FALSE(actor->EPDic["ef_02"]);
    ASSERT_TRUE(actor->ActorBuffManager);
    EXPECT_EQ(actor->ActorBuffManager->Owner(), actor);
    EXPECT_EQ(actor->Inventory->Owner(), actor);
    EXPECT_EQ(actor->ActiveSkillController->Owner(), actor);
    EXPECT_FALSE(actor->GrenadeController);

    // A new life gets a new buff manager; a template without a fire base turns its own node.
    auto first = actor->ActorBuffManager;
    actor->Init(info);
    EXPECT_NE(actor->ActorBuffManager, first);
    Actor* soldier = Spawn();
    EXPECT_EQ(soldier->FireBase.Get(), soldier->GetNode());
}

TEST_F(ActorTest, QueriesAnswerWithoutTheOptionalParts) {
    Actor* actor = Spawn();
    CharacterHealth* health = actor->CharacterHealth();
    health->MaxHealth = 200.0f;
    health->Health = 50.0f;
    // 50 of 200 is a quarter.
    EXPECT_FLOAT_EQ(actor->HealthFraction(), 0.25f);
    EXPECT_TRUE(actor->IsAlive());

    // A node with nothing but an Actor: without health the fraction is 1 and the health a huge
    // number, yet IsAlive is false, so callers cannot infer one from the other.
    engine::Node* bare = engine::Node::Create("Bare");
    Actor* plain = bare->AddComponent<Actor>();
    EXPECT_FLOAT_EQ(plain->HealthFraction(), 1.0f);
    EXPECT_FLOAT_EQ(plain->Health(), 1000000000.0f);
    EXPECT_FALSE(plain->IsAlive());
    EXPECT_FALSE(plain->IsArmed());
    EXPECT_EQ(plain->HeadDirection(), bare->Forward());
    EXPECT_FLOAT_EQ(plain->GetSlowDown(), 0.0f);  // no buff manager before Init
    EXPECT_FLOAT_EQ(plain->GetDamageOverflowFactor(), 1.0f);

    // Standing height: the current height until one was reported.
    bare->SetPosition(glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(plain->StandingTopPosition(), plain->TopPosition());
    // The reported height is added to the node's position: 1.8 above (1, 0, 0) gives (1, 1.8, 0).
    plain->OnStandingHeight(1.8f);
    EXPECT_EQ(plain->StandingTopPosition(), glm::vec3(1.0f, 1.8f, 0.0f));
}

TEST_F(ActorTest, AHostileHitIsRememberedAsTheThreat) {
    Actor* shooter = Spawn();
    shooter->Side = 3;
    Actor* friendTarget = Spawn();
    friendTarget->Side = 3;
    Actor* enemyTarget = Spawn();
    enemyTarget->Side = 1;
    Hit hit;
    // Both are on side 3, so this hit must leave the threat empty; the next target, on side 1,
    // sets it.
    hit.Target = friendTarget->GetNode();
    shooter->OnSuccessfulHit(hit);
    EXPECT_EQ(shooter->Threat(), nullptr);
    hit.Target = enemyTarget->GetNode();
    shooter->OnSuccessfulHit(hit);
    EXPECT_EQ(shooter->Threat(), enemyTarget);
    // Thirty frames of a sixtieth of a second make the 0.5 seconds expected below.
    Step(30);
    EXPECT_NEAR(shooter->ThreatSeconds(), 0.5f, 1e-3f);
}

}  // namespace
}  // namespace game::test
