#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/Grenade.h"
#include "game/combat/Hit.h"
#include "tests/game/actors/ActorFixture.h"

namespace game::test {

/// Writes down every "OnHit" its object receives, before any modifier.
class HitLog : public engine::ComponentOf<HitLog> {
public:
    std::vector<Hit> hits;
    HitLog() { RegisterMessage("OnHit", &HitLog::OnHit); }
    void OnHit(const Hit& hit) { hits.push_back(hit); }
};

/// The actor fixture with throwables: "Test/Thrower" (a fighter with a throwable slot and a hand grenade
/// of weapon 1091 in its right hand, as the motor's settings name it), "Test/Target" (a fighter that logs
/// the hits it receives) and the hand model "Weapons/TestGrenade" (a small sphere with a kinematic body and
/// a `Grenade` of 1091).
class ThrowFixture : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        RegisterMover("Test/Thrower", controller, [](engine::Node& root) {
            for (const char* point : Actor::EffectPointNames) engine::Node::Create(point, &root);
            root.AddComponent<CharacterGrenade>();
            root.AddComponent<HitLog>();
            engine::Node* hand = engine::Node::Create("HandGrenade", &root);
            hand->SetActive(false);
            hand->AddComponent<Grenade>()->WeaponId = 1091;
            root.GetComponent<CharacterMotor>()->Grenade.Right = hand;
        });
        RegisterMover("Test/Target", controller, [](engine::Node& root) {
            for (const char* point : Actor::EffectPointNames) engine::Node::Create(point, &root);
            root.AddComponent<HitLog>();
        });
        RegisterHandModel("Weapons/TestGrenade");
    }

    static void RegisterHandModel(const std::string& path,
                                  std::function<void(engine::Node&)> configure = {}) {
        engine::TemplateLibrary::RegisterTemplate(path, [configure](engine::Node& root) {
            root.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
            root.AddComponent<engine::RigidBody>()->SetIsKinematic(true);
            root.AddComponent<Grenade>()->WeaponId = 1091;
            if (configure) configure(root);
        });
    }

    /// The throwable record 1091 ("Weapons/TestGrenade").
    static std::shared_ptr<WeaponInfo> Throwable(int id = 1091, int max = 3) {
        auto weapon = Weapon(id);
        weapon->PrefabName = "TestGrenade";
        weapon->ThrowItemMaxCount = max;
        return weapon;
    }

    Actor* Thrower(bool player = true, glm::vec3 at = glm::vec3(0.0f)) {
        return Fighter(player ? 0 : 2, Record(), at, player, "Test/Thrower");
    }
    Actor* Target(int groupId, glm::vec3 at, int hp = 100) {
        return Fighter(groupId, Record(hp), at, false, "Test/Target");
    }
    static std::vector<Hit>& HitsOf(Actor* actor) { return actor->GetComponent<HitLog>()->hits; }

    /// A grenade object of its own (sphere, kinematic body, the component T) at a position.
    template <typename T = Grenade>
    T* LooseGrenade(glm::vec3 at) {
        engine::Node* node = engine::Node::Create("Grenade");
        node->SetPosition(at);
        node->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
        node->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
        T* grenade = node->AddComponent<T>();
        grenade->WeaponId = 1091;
        return grenade;
    }
};

}  // namespace game::test
