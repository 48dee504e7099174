// The plain ragdoll: the body parts' alive and ragdoll states, the pushes of the killing hit, the
// ragdoll time, the sinking body's return to the pool and its next life.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/BodyPart.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/RagdollController.h"
#include "game/combat/Hit.h"
#include "game/core/GamePoolManager.h"
#include "game/data/StaticDatas.h"
#include "tests/game/actors/MotorFixture.h"

namespace game::test {
namespace {

/// A mover whose body carries three weightless parts clear of each other and of the ground: "Torso" and
/// "Head" (at 1.8, a head-shot height for the 2 m capsule) owned by the character, and "Loose" with no
/// owner, plus the ragdoll.
class RagdollTest : public MotorFixture {
protected:
    void SetUp() override {
        MotorFixture::SetUp();
        RegisterMover("Test/Ragdoll", controller, [](engine::Node& root) {
            auto part = [&root](const char* name, glm::vec3 position, bool owned) {
                engine::Node* node = engine::Node::Create(name, &root);
                node->SetLocalPosition(position);
                node->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.3f));
                auto* body = node->AddComponent<engine::RigidBody>();
                body->SetUseGravity(false);
                body->SetIsKinematic(true);
                auto* bodyPart = node->AddComponent<BodyPart>();
                if (owned) bodyPart->Owner = root.GetComponent<Actor>();
            };
            part("Torso", glm::vec3(0.0f, 1.2f, 0.0f), true);
            part("Head", glm::vec3(0.0f, 1.8f, 0.0f), true);
            part("Loose", glm::vec3(1.5f, 1.2f, 0.0f), false);
            root.AddComponent<RagdollController>();
        });
    }

    CharacterMotor* SpawnBody(glm::vec3 position = glm::vec3(0.0f)) {
        CharacterMotor* motor = Spawn(position, "Test/Ragdoll");
        motor->Actor()->ForceScale = 2.0f;
        Step();
        return motor;
    }

    static RagdollController* Ragdoll(CharacterMotor* motor) {
        return motor->GetNode()->GetComponent<RagdollController>();
    }
    static BodyPart* Part(CharacterMotor* motor, const char* name) {
        return motor->GetNode()->Find(name)->GetComponent<BodyPart>();
    }
    static glm::vec3 Velocity(CharacterMotor* motor, const char* name) {
        return Part(motor, name)->RigidBody()->Velocity();
    }

    /// Every part is a kinematic trigger (alive) or a solid dynamic body (ragdoll).
    static void ExpectParts(CharacterMotor* motor, bool kinematic, bool trigger) {
        for (const char* name : {"Torso", "Head", "Loose"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Part(motor, name)->RigidBody()->IsKinematic(), kinematic);
            EXPECT_EQ(Part(motor, name)->Collider()->IsTrigger(), trigger);
        }
    }
};

struct PushCase {
    const char* name;
    Hit hit;
    // The force scale of the owned part at that height: ForceScale 2, times HeadShotKillForceFactor 3 for
    // a head shot; the loose part is always pushed with scale 1.
    float torsoScale;
    float headScale;
};

Hit BulletHit(glm::vec3 position) {
    Hit hit;
    hit.Position = position;
    hit.Normal = glm::vec3(0.0f, 0.0f, 1.0f);  // back toward a shooter in front
    hit.Pow = 50.0f;
    return hit;
}

TEST_F(RagdollTest, TheKillingHitPushesEveryPartByItsOwnersForceScale) {
    StaticDatas::HeadShotKillForceFactor = 3.0f;
    const PushCase cases[] = {
        {"body shot", BulletHit(glm::vec3(0.0f, 1.0f, 0.0f)), 2.0f, 2.0f},
        {"head shot", BulletHit(glm::vec3(0.0f, 1.8f, 0.0f)), 6.0f, 6.0f},
    };
    float x = 0.0f;
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterMotor* motor = SpawnBody(glm::vec3(x, 0.0f, 0.0f));
        x += 10.0f;
        Hit hit = c.hit;
        hit.Position += motor->GetNode()->Position();
        motor->Die(hit);
        Ragdoll(motor)->DoRagdoll(hit);
        ExpectParts(motor, false, false);
        EXPECT_FALSE(motor->Collider()->Enabled());
        EXPECT_TRUE(motor->Body()->IsKinematic());
        Step();
        // Pushed along the reverse of the hit's normal, in proportion to the scale.
        const glm::vec3 loose = Velocity(motor, "Loose");
        ASSERT_LT(loose.z, -0.1f);
        EXPECT_NEAR(loose.x, 0.0f, 1e-3f);
        EXPECT_NEAR(Velocity(motor, "Torso").z / loose.z, c.torsoScale, 1e-3f);
        EXPECT_NEAR(Velocity(motor, "Head").z / loose.z, c.headScale, 1e-3f);
    }
}

TEST_F(RagdollTest, AnExplosionThrowsThePartsAwayFromItsCentreAndAnEmptyHitNotAtAll) {
    CharacterMotor* motor = SpawnBody();
    Hit blast;
    blast.IsExplosion = true;
    blast.Position = glm::vec3(0.5f, 1.2f, -2.0f);
    blast.Radius = 10.0f;
    blast.Pow = 200.0f;
    motor->Die(blast);
    Ragdoll(motor)->DoRagdoll(blast);
    Step();
    for (const char* name : {"Torso", "Head", "Loose"}) {
        SCOPED_TRACE(name);
        const glm::vec3 away = Part(motor, name)->GetNode()->Position() - blast.Position;
        EXPECT_GT(glm::dot(Velocity(motor, name), glm::normalize(away)), 0.1f);
    }

    // A forced death hands the ragdoll an empty hit: the body collapses where it stands.
    CharacterMotor* quiet = Spawn(glm::vec3(6.0f, 0.0f, 0.0f), "Test/Ragdoll");
    Step();
    quiet->ForceDead();
    Ragdoll(quiet)->DoRagdoll(Hit{});
    ExpectParts(quiet, false, false);
    Step(5);
    for (const char* name : {"Torso", "Head", "Loose"})
        EXPECT_EQ(Velocity(quiet, name), glm::vec3(0.0f)) << name;
}

TEST_F(RagdollTest, EveryDeathLiesForTheRagdollTimeThenSinksAndTheBodyGoesBackToThePool) {
    CharacterMotor* motor = SpawnBody();
    engine::Node* node = motor->GetNode();
    RagdollController* ragdoll = Ragdoll(motor);
    ExpectParts(motor, true, true);
    EXPECT_TRUE(motor->Collider()->Enabled());
    EXPECT_FALSE(motor->Body()->IsKinematic());

    for (int life = 0; life < 2; ++life) {
        SCOPED_TRACE(life);
        motor->Die(Hit{});
        ragdoll->DoRagdoll(Hit{});
        Step(114);  // 1.9 s
        EXPECT_TRUE(ragdoll->isRagdoll) << "a reused body lies as long as a new one";
        ExpectParts(motor, false, false);
        Step(12);  // 2.1 s: the parts let the body sink through the ground
        EXPECT_FALSE(ragdoll->isRagdoll);
        ExpectParts(motor, false, true);
        EXPECT_TRUE(GamePoolManager::Instance().IsSpawned(node));
        Step(66);  // a second later the object is back in the pool
        EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(node));

        // The pool hands the same object out again, alive.
        CharacterMotor* again = Spawn(glm::vec3(0.0f), "Test/Ragdoll");
        ASSERT_EQ(again, motor);
        Step();
        ExpectParts(motor, true, true);
        EXPECT_TRUE(motor->Collider()->Enabled());
        EXPECT_FALSE(motor->Body()->IsKinematic());
    }
}

}  // namespace
}  // namespace game::test
