// The shipped bodies: the humanoid templates' parts, joints and ragdoll, a soldier falling as a ragdoll on
// the motor test scene and coming back whole from the pool, and the player's companion.

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/BattleState.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/SceneLoader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/BodyPart.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/FlockEntity.h"
#include "game/actors/RagdollController.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/combat/Hit.h"
#include "game/core/GamePoolManager.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "tests/game/ScratchApp.h"
#include "tests/game/data/FakeBattleWorld.h"

namespace game::test {
namespace {

/// The part each body part's joint hangs from (none for the hips).
const std::map<std::string, std::string> kParentPart = {
    {"Hips", ""},
    {"Chest", "Hips"},
    {"Head", "Chest"},
    {"LeftUpperArm", "Chest"},
    {"RightUpperArm", "Chest"},
    {"LeftLowerArm", "LeftUpperArm"},
    {"RightLowerArm", "RightUpperArm"},
    {"LeftUpperLeg", "Hips"},
    {"RightUpperLeg", "Hips"},
    {"LeftLowerLeg", "LeftUpperLeg"},
    {"RightLowerLeg", "RightUpperLeg"},
};

// Both the template test and the fixture call this before they load a template or a scene, so the
// component types are known by the time content is built from them.
void RegisterTypes() {
    GameplayComponentTypes::Register();
    CharacterMotor::RegisterComponentType();
    engine::NavMesh::RegisterComponentTypes();
}

// Clearing first makes each call start from freshly loaded tables. The tables stay loaded on
// return, so the caller has to clear them. The returned shared pointers keep their records alive
// beyond that.
std::vector<std::shared_ptr<const ActorInfo>> ShippedActors() {
    GameDataManager::Clear();
    GameDataManager::LoadStaticDatas();
    std::vector<std::shared_ptr<const ActorInfo>> actors;
    for (const auto& [id, info] : *GameDataManager::ActorInfos) actors.push_back(info);
    return actors;
}

TEST(BodyContentTest, HumanoidTemplatesCarryJointedOwnedPartsAndThePlayerItsCompanion) {
    ScratchApp app;
    RegisterTypes();
    int humanoids = 0;
    for (const auto& info : ShippedActors()) {
        SCOPED_TRACE(info->Prefab);
        auto prefab = engine::TemplateLibrary::Load(std::string(Texts::AvatarPath) + info->Prefab);
        ASSERT_NE(prefab, nullptr);
        engine::Node* root = engine::Object::Instantiate(prefab->Prototype());
        // An actor typed Human but flagged as a helicopter counts as a non-humanoid here, so it
        // must have neither body parts nor a ragdoll.
        const bool humanoid = info->Type == ActorType::Human && !info->IsHelicopter;
        // A search that may start no later than index 0 is a prefix test: "Player_101" gives 0,
        // while "Enemy_Soldier_Rifle" gives npos.
        const bool player = info->Prefab.rfind("Player", 0) == 0;
        const auto parts = root->GetComponentsInChildren<BodyPart>(true);
        if (!humanoid) {
            EXPECT_TRUE(parts.empty());
            EXPECT_EQ(root->GetComponent<RagdollController>(), nullptr);
            // The instance is destroyed here because the continue skips the destroy at the end of
            // the loop.
            engine::Object::Destroy(root);
            continue;
        }
        ++humanoids;
        ASSERT_EQ(parts.size(), kParentPart.size());
        for (const BodyPart* part : parts) {
            const std::string name = part->GetNode()->Name();
            SCOPED_TRACE(name);
            // This has to stop the test on an unknown name, since the at() lookup below would
            // throw for it.
            ASSERT_TRUE(kParentPart.count(name));
            EXPECT_EQ(part->Owner.Get(), root->GetComponent<Actor>());
            ASSERT_NE(part->Collider(), nullptr);
            ASSERT_NE(part->RigidBody(), nullptr);
            EXPECT_TRUE(part->RigidBody()->UseGravity());
            EXPECT_EQ(part->GetNode()->Layer(), engine::LayerMask::NameToLayer("Character"));
            const auto* joint = part->GetNode()->GetComponent<engine::CharacterJoint>();
            const std::string& parent = kParentPart.at(name);
            // The empty parent marks the hips as the root of the joint tree. The other ten parts
            // lead back to it: LeftLowerArm hangs from LeftUpperArm, that from Chest, and Chest
            // from Hips.
            if (parent.empty()) {
                EXPECT_EQ(joint, nullptr);
            } else {
                ASSERT_NE(joint, nullptr);
                ASSERT_NE(joint->ConnectedBody(), nullptr);
                EXPECT_EQ(joint->ConnectedBody()->GetNode()->Name(), parent);
            }
        }
        // A fallen player waits for the relive where it fell.
        EXPECT_EQ(root->GetComponent<RagdollController>() != nullptr, !player);
        const auto* flock = root->GetComponent<FlockEntity>();
        // Comparing the two booleans checks both directions: a player without a companion fails,
        // and so does any other humanoid that has one.
        EXPECT_EQ(flock != nullptr, player);
        if (flock) {
            EXPECT_EQ(flock->Avatar(), root->Find("avatar"));
        }
        engine::Object::Destroy(root);
    }
    // The fixed count catches a loop that passed because it visited too few humanoids. Adding or
    // removing a humanoid in the actor data means changing this number.
    EXPECT_EQ(humanoids, 15);
    GameDataManager::Clear();
}

/// A battle on the motor test scene, as the shipped characters' content test runs one.
class ShippedBodyTest : public ::testing::Test {
protected:
    // The battle world and the battle manager are in place before the scene loads, and the battle
    // is set running before the first frame. The actor tables stay loaded for the whole test.
    void SetUp() override {
        RegisterTypes();
        for (const auto& info : ShippedActors()) infos[info->Prefab] = info;
        IBattleWorld::Current = &battle;
        BattleManager::Current = std::make_shared<BattleManager>();
        ASSERT_NE(engine::SceneLoader::LoadScene("Scenes/ActorTest"), nullptr);
        world = engine::Node::Create("World")->AddComponent<GameWorld>();
        game::test::SetBattleRunning(true);
        Step();
    }
    void TearDown() override {
        // The app goes first, while the battle manager and battle world are still set, so whatever
        // is torn down with it can still reach them. The world pointer refers to a fixture member,
        // so it is nulled before that member dies.
        app.app.reset();
        BattleManager::Current.reset();
        IBattleWorld::Current = nullptr;
        GameDataManager::Clear();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) app.app->Step();
    }

    // Spawns through the battle manager's spawner, with the group set before Init runs. A failed
    // spawn is reported with EXPECT and a null return, because ASSERT macros only work in
    // functions returning void; callers check for null. A prefab name not in the tables makes at()
    // throw.
    Actor* Spawn(const std::string& prefab, glm::vec3 position, int group) {
        engine::Node* node = BattleManager::Current->GameFxSpawner(std::string(Texts::AvatarPath) + prefab,
                                                                   position, glm::quat(1, 0, 0, 0));
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        auto* actor = node->GetComponent<Actor>();
        actor->GroupId = group;
        const AIConfig noAI;
        actor->Init(infos.at(prefab), &noAI);
        return actor;
    }

    ScratchApp app;
    FakeBattleWorld battle;
    GameWorld* world = nullptr;
    std::map<std::string, std::shared_ptr<const ActorInfo>> infos;
};

TEST_F(ShippedBodyTest, AShotSoldierFallsAsOneRagdollAndComesBackWholeFromThePool) {
    // Capturing starts before the first spawn, so the count at the end covers the spawn, the
    // death, the return to the pool and the second life.
    engine::LogCapture capture;
    Actor* actor = Spawn("Enemy_Soldier_Rifle", glm::vec3(30.0f, 0.0f, -30.0f), 2);
    ASSERT_NE(actor, nullptr);
    engine::Node* node = actor->GetNode();
    CharacterMotor* motor = actor->Motor();
    auto* ragdoll = node->GetComponent<RagdollController>();
    ASSERT_NE(ragdoll, nullptr);
    Step(30);
    // Local positions, taken after 30 frames of animation, describe the pose independently of
    // where the body stands. The second life is compared with them.
    std::map<std::string, glm::vec3> rest;
    for (const BodyPart* part : ragdoll->bodyParts)
        rest[part->GetNode()->Name()] = part->GetNode()->LocalPosition();
    // The joints hold only a ragdoll.
    auto jointsHold = [&] {
        int active = 0;
        for (const BodyPart* part : ragdoll->bodyParts) {
            const auto* joint = part->GetNode()->GetComponent<engine::CharacterJoint>();
            // Adds one for an active joint. The hips have no joint, so the null check makes them
            // add zero.
            active += joint && joint->IsActive();
        }
        return active;
    };
    EXPECT_EQ(jointsHold(), 0);

    // Shot in the chest from the front: the motor's death drops the body as a ragdoll.
    Hit hit;
    hit.Position = node->Position() + glm::vec3(0.0f, 1.3f, 0.0f);
    // The normal points back to a shooter on the +Z side, so the push goes toward -Z. That is why
    // the hips are later expected at a smaller z than the actor's node.
    hit.Normal = glm::vec3(0.0f, 0.0f, 1.0f);
    hit.Pow = 300.0f;
    // No separate DoRagdoll call follows: Die itself has to switch the animator off and start the
    // ragdoll.
    motor->Die(hit);
    EXPECT_FALSE(motor->Animator()->Enabled());
    EXPECT_TRUE(ragdoll->isRagdoll);
    Step();
    // Eleven parts less the jointless hips leave ten active joints, counted one frame after the
    // death.
    EXPECT_EQ(jointsHold(), static_cast<int>(kParentPart.size()) - 1);
    Step(109);  // down and still before the ragdoll time runs out
    const glm::vec3 hips = node->Find("Armature/Hips")->Position();
    EXPECT_LT(hips.y, 0.6f) << "down on the ground";
    EXPECT_LT(hips.z, node->Position().z) << "thrown back along the shot";
    for (const BodyPart* part : ragdoll->bodyParts) {
        SCOPED_TRACE(part->GetNode()->Name());
        const glm::vec3 at = part->GetNode()->Position();
        EXPECT_GT(at.y, -0.1f) << "on the ground, not through it";
        EXPECT_LT(glm::distance(at, hips), 1.5f) << "held together by its joints";
        EXPECT_LT(glm::length(part->RigidBody()->Velocity()), 1.0f) << "at rest";
    }
    // It sinks after the ragdoll time and is back in the pool a second later.
    Step(12);
    // 122 frames have passed since the death (1 + 109 + 12). The ragdoll was still lying at 110,
    // so its time ran out in between.
    EXPECT_FALSE(ragdoll->isRagdoll);
    Step(62);
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(node));

    Actor* again = Spawn("Enemy_Soldier_Rifle", glm::vec3(30.0f, 0.0f, -30.0f), 2);
    // The pool must return the same object, because the motor, ragdoll and rest pose from the
    // first life are reused below to check the second.
    ASSERT_EQ(again, actor);
    Step(60);
    EXPECT_TRUE(motor->IsAlive);
    for (const BodyPart* part : ragdoll->bodyParts) {
        SCOPED_TRACE(part->GetNode()->Name());
        // Alive, a part is a kinematic trigger: the animation moves it, not the physics, and it
        // does not push other bodies.
        EXPECT_TRUE(part->RigidBody()->IsKinematic());
        EXPECT_TRUE(part->Collider()->IsTrigger());
        EXPECT_LT(glm::distance(part->GetNode()->LocalPosition(), rest[part->GetNode()->Name()]), 1e-3f)
            << "the animation poses the limbs again";
    }
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning) + capture.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedBodyTest, ThePlayersCompanionFliesBesideItsShoulder) {
    Actor* player = Spawn("Player_101", glm::vec3(30.0f, 0.0f, -30.0f), 0);
    ASSERT_NE(player, nullptr);
    auto* flock = player->GetNode()->GetComponent<FlockEntity>();
    ASSERT_NE(flock, nullptr);
    EXPECT_EQ(flock->Owner(), player) << "the actor's Init hands the companion its owner";
    // Only the state after these 180 frames is checked, not the path flown: the companion must
    // then be within maxRadius plus 0.5 of its anchor.
    Step(180);
    ASSERT_NE(flock->Avatar(), nullptr);
    // In the template the avatar is found under the player's root. Here it has no parent, so the
    // player's transform no longer carries it along.
    EXPECT_EQ(flock->Avatar()->Parent(), nullptr);
    // Inside the steering radius it flocks and wanders; it never strays far past it.
    EXPECT_LT(glm::distance(flock->Avatar()->Position(), flock->AnchorPosition()), flock->maxRadius + 0.5f);
}

}  // namespace
}  // namespace game::test
