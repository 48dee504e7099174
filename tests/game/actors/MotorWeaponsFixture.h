#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Grenade.h"
#include "game/combat/Gun.h"
#include "tests/game/actors/MotorFixture.h"

namespace game::test {

/// A gun that counts what its holder asks of it beyond the game's gun.
class CountingGun : public engine::ComponentOf<CountingGun, Gun> {
public:
    int loadBuffs = 0;
    int magazineStarts = 0;
    int bulletStarts = 0;
    int pumpStarts = 0;
    int pumps = 0;
    void LoadBuff() override { ++loadBuffs; }

protected:
    void OnMagazineLoadStart() override { ++magazineStarts; }
    void OnBulletLoadStart() override { ++bulletStarts; }
    void OnPumpStart() override { ++pumpStarts; }
    void OnPumped() override { ++pumps; }
};

/// The lengths and load ends of the fixture's "Gun" layer (seconds at speed 1, normalised ends).
struct GunLayerTimes {
    float magazineEnd = 0.5f;
    float bulletEnd = 0.8f;
    float pumpEnd = 0.8f;
};

/// A "Gun" layer as the shipped controllers have it, with short states: equip (the grab at its event,
/// the finish on exit), unequip, aim, fire, the three reloads with "ReloadAnimation", and the grenade's
/// take, hold and throw (the release at the throw's event "InputThrow").
inline nlohmann::json GunLayer(const GunLayerTimes& times = {}) {
    using nlohmann::json;
    auto trig = [](const char* parameter) { return json{{"parameter", parameter}}; };
    auto go = [](const char* to, json conditions, double duration, double exitTime = -1) {
        json t{{"to", to}, {"duration", duration}};
        if (!conditions.is_null()) t["conditions"] = conditions;
        if (exitTime >= 0) t["exitTime"] = exitTime;
        return t;
    };
    auto reload = [](int type, float end) {
        return json::array({{{"type", "ReloadAnimation"}, {"Type", type}, {"End", end}}});
    };
    const json aiming = json::array({{{"parameter", "IsUsingWeapon"}}});
    const json settle = json::array({go("Aim", aiming, 0.05, 1), go("None", nullptr, 0.05, 1)});
    json states = json::array({
        {{"name", "None"},
         {"length", 1},
         {"loop", true},
         {"transitions", {go("Fire", json::array({trig("IsFiring")}), 0.02), go("Aim", aiming, 0.05)}}},
        {{"name", "Equip"},
         {"length", 0.2},
         {"events", {{{"time", 0.05}, {"message", "InputGrabWeapon"}}}},
         {"behaviours", {{{"type", "CharacterWeaponEquip"}}}},
         {"transitions", settle}},
        {{"name", "Unequip"},
         {"length", 0.2},
         {"behaviours", {{{"type", "CharacterWeaponUnequip"}}}},
         {"transitions", {go("None", nullptr, 0.05, 1)}}},
        {{"name", "Aim"},
         {"length", 1},
         {"loop", true},
         {"transitions",
          {go("Fire", json::array({trig("IsFiring")}), 0.02),
           go("None", json::array({{{"parameter", "IsUsingWeapon"}, {"mode", "IfNot"}}}), 0.05)}}},
        {{"name", "Fire"}, {"length", 0.1}, {"transitions", settle}},
        {{"name", "Load Magazine"},
         {"length", 0.5},
         {"behaviours", reload(0, times.magazineEnd)},
         {"transitions", settle}},
        {{"name", "Load Bullet"},
         {"length", 0.25},
         {"behaviours", reload(1, times.bulletEnd)},
         {"transitions", json::array({go("Aim", json::array({trig("InterruptLoad")}), 0.05),
                                      go("Aim", aiming, 0.05, 1), go("None", nullptr, 0.05, 1)})}},
        {{"name", "Pump"},
         {"length", 0.2},
         {"behaviours", reload(2, times.pumpEnd)},
         {"transitions", settle}},
        {{"name", "TakeGrenade"},
         {"length", 0.2},
         {"transitions",
          {go("None", json::array({{{"parameter", "HasGrenade"}, {"mode", "IfNot"}}}), 0.05),
           go("HoldGrenade", nullptr, 0.05, 1)}}},
        {{"name", "HoldGrenade"},
         {"length", 1},
         {"loop", true},
         {"transitions",
          {go("None", json::array({{{"parameter", "HasGrenade"}, {"mode", "IfNot"}}}), 0.05)}}},
        {{"name", "ThrowGrenade"},
         {"length", 0.4},
         {"events", {{{"time", 0.15}, {"message", "InputThrow"}}}},
         {"transitions", {go("None", nullptr, 0.05, 1)}}},
    });
    json anyState = json::array({
        go("Unequip", json::array({trig("Unequip")}), 0.02),
        go("Equip", json::array({trig("Equip")}), 0.02),
        go("ThrowGrenade", json::array({trig("ThrowGrenade")}), 0.02),
        go("TakeGrenade", json::array({trig("TakeGrenade")}), 0.02),
        go("Load Magazine", json::array({trig("LoadMagazine")}), 0.02),
        go("Load Bullet", json::array({trig("LoadBullet")}), 0.02),
        go("Pump", json::array({trig("Pump")}), 0.02),
    });
    return {
        {"name", "Gun"}, {"weight", 1}, {"defaultState", "None"}, {"states", states}, {"anyState", anyState}};
}

/// MotorController() with the "Gun" layer above.
inline nlohmann::json WeaponsController(const GunLayerTimes& times = {}) {
    nlohmann::json controller = MotorController();
    controller["layers"][1] = GunLayer(times);
    return controller;
}

/// Motors with weapons: the character template "Test/Gunner" (MotorFixture's mover on the weapons
/// controller) holds a rifle ("Rifle", a counting gun with an "Aim" node facing forward, magazine 5 and
/// a reserve of 20) as its template weapon and a pistol ("Pistol", the same) in its inventory's slot 0
/// and the rifle in slot 1; it carries a hidden hand grenade in each hand ("GrenadeL", "GrenadeR":
/// sphere, kinematic body, `Grenade`) named by its grenade settings, and a throwable slot.
class MotorWeaponsFixture : public MotorFixture {
protected:
    void SetUp() override {
        MotorFixture::SetUp();
        weaponsController = Controller(WeaponsController(), "Test/Weapons");
        RegisterGunner("Test/Gunner", weaponsController);
    }

    static engine::Node* AddGun(engine::Node& parent, const std::string& name) {
        engine::Node* item = engine::Node::Create(name, &parent);
        item->SetLocalPosition(glm::vec3(0.2f, 1.4f, 0.3f));
        auto* gun = item->AddComponent<CountingGun>();
        gun->MagazineSize = 5;
        gun->LoadedBullets = 5;
        gun->BulletInventory = 20;
        gun->Type = WeaponType::Rifle;
        engine::Node* aim = engine::Node::Create("Aim", item);
        aim->SetLocalPosition(glm::vec3(0.0f, 0.0f, 0.5f));
        gun->Aim = aim;
        return item;
    }

    static engine::Node* AddHandGrenade(engine::Node& parent, const std::string& name, glm::vec3 at) {
        engine::Node* grenade = engine::Node::Create(name, &parent);
        grenade->SetLocalPosition(at);
        grenade->SetLayer(engine::LayerMask::NameToLayer("Weapon"));
        grenade->AddComponent<engine::SphereCollider>()->SetRadius(0.06f);
        auto* body = grenade->AddComponent<engine::RigidBody>();
        body->SetIsKinematic(true);
        grenade->AddComponent<game::Grenade>()->WeaponId = 1091;
        grenade->SetActive(false);
        return grenade;
    }

    /// Registers a gunner template; configure may change it further.
    static void RegisterGunner(const std::string& path,
                               std::shared_ptr<const engine::AnimatorController> controller,
                               std::function<void(engine::Node&)> configure = {}) {
        RegisterMover(path, controller, [configure](engine::Node& root) {
            root.AddComponent<CharacterInventory>();
            root.AddComponent<CharacterGrenade>();
            auto* motor = root.GetComponent<CharacterMotor>();
            motor->Weapon.RightItem = AddGun(root, "Rifle");
            AddGun(root, "Pistol");
            motor->Grenade.Left = AddHandGrenade(root, "GrenadeL", glm::vec3(-0.3f, 1.0f, 0.0f));
            motor->Grenade.Right = AddHandGrenade(root, "GrenadeR", glm::vec3(0.3f, 1.0f, 0.0f));
            if (configure) configure(root);
        });
    }

    /// Spawns a gunner; the player becomes the world's current player before Init. The inventory holds
    /// the pistol in slot 0 and the rifle in slot 1.
    CharacterMotor* SpawnGunner(bool player = false, glm::vec3 position = glm::vec3(0.0f),
                                const std::string& path = "Test/Gunner") {
        engine::Node* node =
            GamePoolManager::Instance().Spawn(path, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = player ? 0 : 2;
        if (player) world->CurrentPlayer = actor;
        actor->Init(std::make_shared<ActorInfo>());
        auto* motor = node->GetComponent<CharacterMotor>();
        auto* inventory = node->GetComponent<CharacterInventory>();
        inventory->WeaponDic.clear();
        WeaponDescription pistol;
        pistol.RightItem = node->Find("Pistol", true);
        inventory->WeaponDic.emplace(0, pistol);
        inventory->WeaponDic.emplace(1, motor->Weapon);
        inventory->CurrentSlotId = 1;
        motor->SetAimTarget(position + glm::vec3(0.0f, 1.4f, 20.0f));
        return motor;
    }

    static CountingGun* GunOf(CharacterMotor* motor, const std::string& name) {
        return motor->GetNode()->Find(name, true)->GetComponent<CountingGun>();
    }

    std::shared_ptr<const engine::AnimatorController> weaponsController;
};

}  // namespace game::test
