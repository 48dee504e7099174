#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Gun.h"
#include "game/combat/IGunListener.h"
#include "game/data/profile/UserData.h"
#include "tests/game/actors/ActorFixture.h"

namespace game::test {

/// Writes down every "OnHit" its object receives.
class ShotRecorder : public engine::ComponentOf<ShotRecorder> {
public:
    std::vector<Hit> hits;
    ShotRecorder() { RegisterMessage("OnHit", &ShotRecorder::OnHit); }
    void OnHit(Hit hit) { hits.push_back(hit); }
};

/// A listener on a gun's object that writes down what the gun told it.
class GunLog : public engine::ComponentOf<GunLog>, public IGunListener {
public:
    std::vector<float> fires;
    int empties = 0, ceases = 0, fullyLoaded = 0, bulletLoads = 0;
    void OnFire(float delay) override { fires.push_back(delay); }
    void OnEmptyFire() override { ++empties; }
    void OnCeaseFire() override { ++ceases; }
    void OnFullyLoaded() override { ++fullyLoaded; }
    void OnBulletLoad() override { ++bulletLoads; }
};

/// A gun that counts its figure refreshes.
class RefreshCountingGun : public engine::ComponentOf<RefreshCountingGun, Gun> {
public:
    int refreshes = 0;
    void RefreshData() override {
        ++refreshes;
        Gun::RefreshData();
    }
};

/// Armed fighters: the actor fixture with "Test/Armed" (a fighter with weapon slots) and weapon templates
/// "Weapons/<name>" made by Rifle(): a gun (magazine 5, reserve 20) with "Aim" 0.5 ahead, "Aim_01" 0.8
/// ahead, "Shell", the attachment points "Part_01".."Part_04" and a listener log.
class GunFixture : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        RegisterMover("Test/Armed", controller, [](engine::Node& root) {
            for (const char* point : Actor::EffectPointNames) {
                engine::Node* node = engine::Node::Create(point, &root);
                node->SetLocalPosition(glm::vec3(0.0f, 1.0f, 0.0f));
            }
            root.AddComponent<TakenHits>();
            root.AddComponent<CharacterInventory>();
            root.GetComponent<Actor>()->Side = Layers::SideEnemy;
        });
        UserData::CharacterInventorys.clear();
        UserData::CurrentSelectedWeaponId = 0;
    }

    void TearDown() override {
        UserData::CharacterInventorys.clear();
        UserData::CurrentSelectedWeaponId = 0;
        GameDataManager::WeaponWidgetDic.clear();
        ActorFixture::TearDown();
    }

    /// A weapon record with its template "Weapons/Test<id>"; configure changes the gun of the template.
    template <typename G = Gun>
    static std::shared_ptr<WeaponInfo> Rifle(int id, std::function<void(G&)> configure = {}) {
        auto weapon = Weapon(id);
        weapon->PrefabName = "Test" + std::to_string(id);
        weapon->MagazineSize = 5;
        weapon->BulletInventory = 20;
        weapon->Attack = 100;
        engine::TemplateLibrary::RegisterTemplate("Weapons/" + weapon->PrefabName, [configure](
                                                                                       engine::Node& root) {
            auto* gun = root.AddComponent<G>();
            gun->Type = WeaponType::Rifle;
            gun->Distance = 50.0f;
            for (const char* name : {"Aim", "Aim_01", "Shell", "Part_01", "Part_02", "Part_03", "Part_04"})
                engine::Node::Create(name, &root);
            root.Find("Aim")->SetLocalPosition(glm::vec3(0.0f, 0.0f, 0.5f));
            root.Find("Aim_01")->SetLocalPosition(glm::vec3(0.0f, 0.0f, 0.8f));
            root.AddComponent<GunLog>();
            if (configure) configure(*gun);
        });
        return weapon;
    }

    /// An armed fighter of the group at the position (the player for group 0 with player set).
    Actor* Armed(int groupId, glm::vec3 position = glm::vec3(0.0f), bool player = false) {
        return Fighter(groupId, Record(), position, player, "Test/Armed");
    }

    /// The gun the weapon id puts into slot 0 of the actor.
    template <typename G = Gun>
    static G* Arm(Actor* actor, int weaponId, int slot = 0, int level = 0) {
        return dynamic_cast<G*>(actor->Inventory->AddOneWeapon(weaponId, slot, level));
    }

    /// A static wall across the z axis at z, on the scene layer, that writes down its hits.
    static engine::Node* Wall(float z) {
        engine::Node* wall = Box("Wall", glm::vec3(0.0f, 1.0f, z), glm::vec3(60.0f, 6.0f, 0.2f));
        wall->AddComponent<ShotRecorder>();
        return wall;
    }
    static std::vector<Hit>& Shots(engine::Node* node) { return node->GetComponent<ShotRecorder>()->hits; }

    /// One frame update of the gun firing along +z from its muzzle (the gun fires when allowed).
    static void Pull(BaseGun* gun) {
        gun->Allow(true);
        gun->SetupRaycastThisFrame(gun->Origin(), gun->Origin() + glm::vec3(0.0f, 0.0f, 30.0f));
        gun->TryFireNow();
        gun->UpdateManually();
    }

    static GunLog* Log(BaseGun* gun) { return gun->GetNode()->GetComponent<GunLog>(); }
};

}  // namespace game::test
