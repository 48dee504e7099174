/*
 * Fills and maintains a character's weapon slots, kept by slot id in WeaponDic. A player's slots
 * come from the saved loadout through AddOneWeapon, which spawns each object from the pool; other
 * characters copy the Weapons list that Load reads from the template. Upgrades and replacements
 * work on a copy of the slot's description, so a change counts only once it is stored back. At
 * despawn the objects return to the pool and the slots remain without them.
 */
#include "game/combat/CharacterInventory.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/BaseGun.h"
#include "game/combat/Gun.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/data/profile/UserData.h"
#include "game/hud/AmmoBar.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "game/world/StatisticsBattleRewardSelectedInfo.h"

namespace game {

namespace {

// Leaves the handle itself unchanged, so the caller has to clear or overwrite it.
void ReturnToPool(const engine::Handle<engine::Node>& object) {
    if (engine::Node* node = object.Get(); node && BattleManager::Current)
        BattleManager::Current->GameFxDespawner(node, 0.0f);
}

/// Returns the slot's objects to the pool and unloads its guns (read before the objects go).
void ReturnSlot(const WeaponDescription& weapon) {
    BaseGun* gun = weapon.Gun();
    BaseGun* leftGun = weapon.LeftGun();
    for (const auto* part :
         {&weapon.RightItem, &weapon.LeftItem, &weapon.RightHolster, &weapon.LeftHolster, &weapon.Shield})
        ReturnToPool(*part);
    if (gun) gun->OnUnload();
    if (leftGun) leftGun->OnUnload();
}

// Leaves alone an object that is part of the equipped weapon, so that setting up the slots does
// not hide what the character holds. The match is by node, not by slot.
void Show(const engine::Handle<engine::Node>& object, bool active, const WeaponDescription& equipped) {
    engine::Node* node = object.Get();
    if (!node) return;
    for (const auto* part : {&equipped.RightItem, &equipped.LeftItem, &equipped.RightHolster,
                             &equipped.LeftHolster, &equipped.Shield}) {
        if (part->Get() == node) return;
    }
    node->SetActive(active);
}

}  // namespace

CharacterInventory::CharacterInventory() {
    RegisterMessage("OnDespawned", &CharacterInventory::OnDespawned);
}

void CharacterInventory::Load(const nlohmann::json& fields) {
    auto it = fields.find("Weapons");
    // A missing field leaves the list as it is, without a warning.
    if (it == fields.end()) return;
    if (!it->is_array()) {
        engine::Log::Warning("CharacterInventory: field Weapons is not a list; the template has no slot");
        return;
    }
    // The node references resolve at the descriptions' addresses: size the list before reading.
    Weapons.assign(it->size(), WeaponDescription::Default());
    for (std::size_t i = 0; i < it->size(); ++i) {
        // A bad entry keeps its place as a default description, so the entries after it keep their
        // index, which Init uses as the slot id.
        if ((*it)[i].is_object())
            Weapons[i].Load((*it)[i]);
        else
            engine::Log::Warning(
                "CharacterInventory: field Weapons[{}] is not an object; slot {} stays empty", i, i);
    }
}

void CharacterInventory::Init(Actor* actor) {
    // Stays -1 for a non-player character; only the player's branch below picks a slot.
    CurrentSlotId = -1;
    owner_ = actor;
    CharacterMotor* motor = actor ? actor->Motor() : nullptr;
    motor_ = motor;
    if (actor && actor->IsPlayer()) {
        if (!UserData::CharacterInventorys.empty()) {
            // A copy: a slot added here must not change the walk.
            const OrderedMap<int, int> loadout = UserData::CharacterInventorys;
            // A weapon that cannot be added leaves its slot out, and the walk goes on with the
            // next one.
            for (const auto& [slot, weaponId] : loadout) AddOneWeapon(weaponId, slot, 0);
        } else {
            AddOneWeapon(UserData::CurrentSelectedWeaponId, 0, 0);
            // Besides recording the choice, this gives the map an entry, which the read of its
            // first element below relies on.
            UserData::CharacterInventorys[0] = UserData::CurrentSelectedWeaponId;
        }
        CurrentSlotId = UserData::CharacterInventorys.begin()->first;
        if (motor) {
            // The slot may be absent if its weapon could not be spawned; the motor then keeps what
            // it had. An indexed access would create an empty slot instead.
            if (auto slot = WeaponDic.find(CurrentSlotId); slot != WeaponDic.end())
                motor->SetEquipWeapon(slot->second);
        }
        return;
    }
    // OnDespawned clears the handles in WeaponDic, not those in Weapons, so this copy puts the
    // list's handles back for the next life.
    for (std::size_t i = 0; i < Weapons.size(); ++i) WeaponDic[static_cast<int>(i)] = Weapons[i];
    const WeaponDescription equipped = motor ? motor->EquippedWeapon() : WeaponDescription::Default();
    for (const auto& [slot, weapon] : WeaponDic) {
        // Hand items are hidden and holster objects shown, so a weapon that is not equipped
        // appears only in its holster.
        Show(weapon.RightItem, false, equipped);
        Show(weapon.LeftItem, false, equipped);
        Show(weapon.Shield, false, equipped);
        Show(weapon.RightHolster, true, equipped);
        Show(weapon.LeftHolster, true, equipped);
    }
}

// Puts a newly spawned weapon into a slot, adding the slot if it does not exist. A null result has
// two meanings: a failure that left the slot as it was, or a weapon without a gun that was placed
// normally. Callers therefore cannot take null as failure.
BaseGun* CharacterInventory::AddOneWeapon(int weaponId, int replaceSlot, int level) {
    auto found = GameDataManager::WeaponInfoDic.find(weaponId);
    if (found == GameDataManager::WeaponInfoDic.end() || !found->second) {
        engine::Log::Warning("CharacterInventory: no weapon {} in the weapon table; slot {} stays as it was",
                             weaponId, replaceSlot);
        return nullptr;
    }
    if (!BattleManager::Current) return nullptr;
    const std::shared_ptr<const WeaponInfo> info = found->second;
    Actor* actor = owner_.Get();
    CharacterMotor* motor = motor_.Get();
    // The new object first: a template that is missing leaves the slot as it was.
    const std::string path = std::string(Texts::WeaponPath) + info->PrefabName;
    engine::Node* item =
        BattleManager::Current->GameFxSpawner(path, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!item) {
        engine::Log::Error("CharacterInventory: weapon {} has no template at \"{}\"; slot {} stays as it was",
                           weaponId, path, replaceSlot);
        return nullptr;
    }
    if (auto slot = WeaponDic.find(replaceSlot); slot != WeaponDic.end()) {
        const WeaponDescription old = slot->second;
        BaseGun* oldGun = old.Gun();
        const bool restoring = GameMenu::Instance && GameMenu::Instance->IsSnapshotRestoring;
        // A swap made while a snapshot is being restored is neither logged nor counted as a
        // replacement.
        if (oldGun && !restoring) {
            GameHelper::TTLogEvent(
                "gt_switch_weapons",
                {std::string("weapon_id"), oldGun->WeaponId, std::string("ammo_num"),
                 GameHelper::SaturatingAdd(oldGun->BulletsLeft(), oldGun->LoadedBulletsLeft()),
                 std::string("next_weapon_id"), weaponId});
            // The weapon from the character's own record is left out of the replacement count.
            // Without a record the own id is 0, so any other id is counted.
            const int ownWeaponId = actor && actor->Info ? actor->Info->WeaponId : 0;
            if (oldGun->WeaponId != ownWeaponId && GameWorld::Instance)
                GameWorld::Instance->StatisticsAllGunReward(StatisticsParmType::ReplaceTimes,
                                                            oldGun->WeaponId);
        }
        // Works on the copy taken above and has to run before the slot is overwritten, since its
        // handles lead to the old objects.
        ReturnSlot(old);
    } else {
        // This entry is only a blank placeholder; the weapon itself is stored in WeaponDic.
        Weapons.push_back(WeaponDescription::Default());
        WeaponDic[replaceSlot] = WeaponDescription::Default();
    }
    engine::Node* point = actor ? actor->EffectPoint("Weapon_R") : nullptr;
    // Falls back to the actor's own node when the effect point is missing, and to no parent when
    // there is no actor.
    item->SetParent(point ? point : (actor ? actor->GetNode() : nullptr), false);
    item->SetLocalPosition(glm::vec3(0.0f));
    item->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    item->SetActive(false);
    // Starts from the slot's previous description, so whatever is not set below carries over to
    // the new weapon.
    WeaponDescription weapon = WeaponDic[replaceSlot];
    weapon.RightItem = item;
    // The old objects are back in the pool, which may hand them out again; a handle left here
    // would let this slot hide or despawn another user's object.
    weapon.LeftItem = nullptr;
    weapon.RightHolster = nullptr;
    weapon.LeftHolster = nullptr;
    weapon.Shield = nullptr;
    weapon.SetLevel(level);
    BaseGun* gun = weapon.Gun();
    if (gun) gun->Level = level;
    if (BaseGun* leftGun = weapon.LeftGun()) leftGun->Level = level;
    // Stored before the test for a gun, so a melee weapon is in its slot although the method
    // returns null.
    WeaponDic[replaceSlot] = weapon;
    // A weapon without a gun (a melee weapon) needs no gun set-up.
    if (!gun) return nullptr;
    gun->Character = motor;
    gun->WeaponId = weaponId;
    gun->SetWeaponInfo(info);
    // Comes last, once the gun has its level, character, id and record.
    gun->Init();
    return gun;
}

void CharacterInventory::LevelUpWeapon(int weaponId) {
    auto found = GameDataManager::WeaponInfoDic.find(weaponId);
    if (found == GameDataManager::WeaponInfoDic.end() || !found->second) return;
    // The id serves only to read SlotLimit, which names the slot to raise; WeaponDic is not
    // searched for the weapon.
    const int slotId = found->second->SlotLimit;
    auto slot = WeaponDic.find(slotId);
    if (slot == WeaponDic.end()) return;
    WeaponDescription weapon = slot->second;
    // At the maximum the level stays put, but the guns are still refreshed and the ammo bar set up
    // again.
    weapon.SetLevel(std::min(weapon.Level() + 1, StaticDatas::WeaponMaxLevel));
    BaseGun* gun = weapon.Gun();
    for (BaseGun* each : {gun, weapon.LeftGun()}) {
        if (!each) continue;
        each->Level = weapon.Level();
        each->RefreshData();
    }
    WeaponDic[slotId] = weapon;
    BattleHUDPanel* hud = GameMenu::Instance ? GameMenu::Instance->BattleHUDPanel.Get() : nullptr;
    if (AmmoBar* bar = hud ? hud->WeaponAmmoBar(slotId) : nullptr) {
        bar->Motor = motor_.Get();
        // The cast gives null for a slot without a gun and for a BaseGun that is not a Gun, and
        // the bar then gets a null target.
        bar->Target = dynamic_cast<Gun*>(gun);
        bar->Init();
    }
}

void CharacterInventory::OnDespawned() {
    for (auto& [slot, weapon] : WeaponDic) {
        const WeaponDescription old = weapon;
        // The slot keeps its id and level but no longer its objects: they belong to the pool again.
        weapon.RightItem = nullptr;
        weapon.LeftItem = nullptr;
        weapon.RightHolster = nullptr;
        weapon.LeftHolster = nullptr;
        weapon.Shield = nullptr;
        // The copy still has the handles just cleared in the slot, and ReturnSlot needs them to
        // reach the objects and their guns.
        ReturnSlot(old);
    }
}

}  // namespace game
