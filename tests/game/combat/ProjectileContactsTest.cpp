// What a projectile does to the throwables' side: a player's shot detonates a flying grenade, and a shot
// into a force-field emitter's hole hits the emitter, while one on its shield beside the hole does not.

#include <gtest/gtest.h>

#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/Grenade.h"
#include "game/combat/ProjectileScript.h"
#include "game/combat/PropForceFieldEmitter.h"
#include "game/data/WeaponInfo.h"
#include "tests/game/combat/ArmsFixture.h"

namespace game::test {
namespace {

class ProjectileContactsTest : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        // The shell is a small trigger sphere without gravity, so it flies level and reports
        // contacts instead of bouncing off what it meets.
        engine::TemplateLibrary::RegisterTemplate("Test/Shell", [](engine::Node& root) {
            root.SetLayer(Layer("Missile"));
            auto* sphere = root.AddComponent<engine::SphereCollider>();
            sphere->SetRadius(0.05f);
            sphere->SetIsTrigger(true);
            root.AddComponent<engine::RigidBody>()->SetUseGravity(false);
            root.AddComponent<ProjectileScript>()->force = 30.0f;
        });
        shell = engine::TemplateLibrary::Load("Test/Shell");
        weapon = std::make_shared<WeaponInfo>();
        player = Spawn(0, true);
        // Shots start at z = 0 and fly along +z with x between 0 and 10. The player 50 behind and
        // the enemy at x = 30 are both clear of those lines.
        player->GetNode()->SetPosition(glm::vec3(0.0f, 0.0f, -50.0f));
        enemy = Spawn(2);
        enemy->GetNode()->SetPosition(glm::vec3(30.0f, 0.0f, 0.0f));
    }

    // Launches one shell along +z, as the identity rotation leaves it facing that way. Weapon,
    // owner, group and template are set before Init(), which starts the shot with the hit it is to
    // deliver.
    void Fire(glm::vec3 from, Actor* owner) {
        engine::Node* node = shell->Instantiate(from, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* projectile = node->GetComponent<ProjectileScript>();
        projectile->WeaponInfo = weapon;
        projectile->Owner = owner;
        projectile->GroupId = owner->GroupId;
        projectile->OriginPrefab = shell;
        Hit hit;
        hit.Damage = 40.0f;
        if (owner) hit.Attacker = owner->GetNode();
        projectile->Init(hit);
    }

    std::shared_ptr<const engine::Template> shell;
    std::shared_ptr<WeaponInfo> weapon;
    Actor* player = nullptr;
    Actor* enemy = nullptr;
};

TEST_F(ProjectileContactsTest, OnlyThePlayersShotDetonatesAFlyingGrenade) {
    engine::Handle<engine::Node> grenades[2];
    for (int i = 0; i < 2; ++i) {
        engine::Node* node = engine::Node::Create("Grenade");
        node->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
        node->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
        auto* grenade = node->AddComponent<Grenade>();
        // Far longer than the half second the shots fly, so a grenade that is gone at the end was
        // set off by a shot and not by its timer.
        grenade->Timer = 100.0f;
        Step();
        grenade->Activate(0.0f, enemy);
        // The grenades are 10 apart in x and each shot starts on the line of its own, so neither
        // shot can reach the other grenade.
        grenade->Fly(glm::vec3(i * 10.0f, 1.0f, 5.0f), glm::vec3(0.0f), 0.0f);
        grenades[i] = node;
    }
    Step();
    Fire(glm::vec3(0.0f, 1.0f, 0.0f), player);
    Fire(glm::vec3(10.0f, 1.0f, 0.0f), enemy);
    Step(30);
    // Both grenades were thrown by the enemy and both were shot at; the shooter is the only
    // difference between them.
    EXPECT_FALSE(grenades[0]);
    EXPECT_TRUE(grenades[1]);
}

TEST_F(ProjectileContactsTest, AShotIntoTheHoleHitsTheEmitterAndOneBesideItDoesNot) {
    // The emitter on its shield sphere (the "ForceField" layer), its body and its hole before it.
    engine::Node* node = engine::Node::Create("Emitter");
    node->SetLayer(Layer("ForceField"));
    node->SetPosition(glm::vec3(0.0f, 1.0f, 10.0f));
    auto* shield = node->AddComponent<engine::SphereCollider>();
    shield->SetRadius(2.0f);
    auto* emitter = node->AddComponent<PropForceFieldEmitter>();
    emitter->Owner = enemy;
    emitter->EmitterShield = shield;
    emitter->Emitter = engine::Node::Create("Core", node);
    engine::Node* hole = engine::Node::Create("Hole", node);
    // The hole's centre lies on the shield's surface, 2 before the middle. With its radius of 0.5
    // it starts at z = 7.5, ahead of the shield's front at z = 8, so a straight shot meets the
    // hole first.
    hole->SetLocalPosition(glm::vec3(0.0f, 0.0f, -2.0f));
    auto* holeSphere = hole->AddComponent<engine::SphereCollider>();
    holeSphere->SetRadius(0.5f);
    holeSphere->SetIsTrigger(true);
    emitter->EmitterHole = holeSphere;
    Step(3);
    const float before = emitter->Health;
    // At x = 1.5 the shell, 0.05 in radius, passes a full unit outside the hole's edge and meets
    // the shield sphere near z = 8.7.
    Fire(glm::vec3(1.5f, 1.0f, 0.0f), player);  // meets the shield beside the hole
    Step(30);
    EXPECT_FLOAT_EQ(emitter->Health, before);
    Fire(glm::vec3(0.0f, 1.0f, 0.0f), player);  // straight into the hole
    Step(30);
    // The whole damage of 40 that Fire() puts into the hit reaches the emitter.
    EXPECT_FLOAT_EQ(emitter->Health, before - 40.0f);
}

}  // namespace
}  // namespace game::test
