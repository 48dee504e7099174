// The battle world as the profile sees it: the battle snapshot reads the running battle through these
// and writes a saved one back into a battle that has just been set up. Every call works without a player
// (values of none, writes dropped), so a snapshot of a battle whose player is gone saves what is left.

#include <algorithm>

#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/WeaponDescription.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BaseGun.h"
#include "game/combat/CharacterActiveSkill.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/CharacterInventory.h"
#include "game/core/GameHelper.h"
#include "game/data/ActiveSkillInfo.h"
#include "game/data/ActorInfo.h"
#include "game/data/RewardInfo.h"
#include "game/data/WeaponInfo.h"
#include "game/hud/BattleRandomEventManager.h"
#include "game/menu/GameMenu.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"
#include "game/world/ZoneTemplateInfo.h"

namespace game {

// Moves battle state between the live world and plain value records, one getter paired with one
// setter for health, active skill, throw item, current slot and drones. The getters resolve the
// player's handle on each call and copy values out, so a caller may keep the result while the
// battle changes. Menu and RandomEvents instead hand out references, so writes through them reach
// the live records. Weapons have a getter for all slots but are put back one slot at a time.
MenuBattleState& GameWorld::Menu() {
    // Without a menu the counters go to a record of their own, read as zeros.
    static MenuBattleState none;
    // A reference leaves this function, so the fallback has to be static; a local record would be
    // gone by the time the caller used it.
    return GameMenu::Instance ? GameMenu::Instance->BattleState() : none;
}

// The manager is created on first use, so even a plain read leaves one behind in BREManager.
RandomEventProgress& GameWorld::RandomEvents() {
    if (!BREManager) BREManager = std::make_shared<BattleRandomEventManager>();
    return BREManager->Progress();
}

std::vector<ZoneLinkInfo> GameWorld::ZoneChain() const {
    std::vector<ZoneLinkInfo> chain;
    // Names and template lists are paired by index, and the shorter list ends the chain: three
    // names with two template lists give two links.
    for (size_t i = 0; i < zoneNames.size() && i < zoneTemplateInfos.size(); ++i) {
        ZoneLinkInfo link;
        link.AFName = zoneNames[i];
        // Null templates are skipped, so a link can have fewer zones than its list, or none, but
        // still keeps its place in the chain.
        for (const auto& zone : zoneTemplateInfos[i])
            if (zone) link.Zones.push_back(zone->AFName);
        chain.push_back(std::move(link));
    }
    return chain;
}

void GameWorld::ReplayReward(const RewardInfo& reward) {
    // The restore overwrites the records and the player's values afterwards; what the replay leaves is
    // the player's attached and passed-on buffs.
    bool waitingForChooseSlot = false;
    bool gambler = false;
    bool waitingForWeaponLevelUp = false;
    // The last argument marks playback, where ApplySilentReward passes false. The three locals
    // only receive the call's out flags and are dropped.
    GameHelper::DoBuffRweward(reward, waitingForChooseSlot, gambler, waitingForWeaponLevelUp, true);
}

// Returns actor ids rather than the table's keys, since a respawned drone is filed under its own
// UniqueId. Two drones of one kind give the same id twice, and both come back.
std::vector<int> GameWorld::PlayerDroneIds() const {
    std::vector<int> ids;
    for (const auto& [uniqueId, handle] : PlayerDrones)
        if (const Actor* drone = handle.Get(); drone && drone->Info) ids.push_back(drone->Info->Id);
    return ids;
}

void GameWorld::ReplacePlayerDrones(const std::vector<int>& actorIds) {
    // This runs before the player check, so without a player the old drones still go and none
    // replace them.
    DespawnActors(PlayerDrones);
    DroneCount = 0;
    Actor* player = CurrentPlayer.Get();
    if (!player) return;
    for (int id : actorIds) {
        Actor* drone =
            SpawnActor(player, id, player->GetNode()->Position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), true);
        // A failed spawn is left out of the table, and the remaining ids are still tried.
        if (drone) PlayerDrones[drone->UniqueId] = drone;
    }
}

PlayerHealthValues GameWorld::PlayerHealth() const {
    const Actor* player = CurrentPlayer.Get();
    const CharacterHealth* health = player ? player->CharacterHealth() : nullptr;
    if (!health) return {};
    // The values are filled by position, so this order must follow the record's: current before
    // maximum, health before armor.
    return {health->Health, health->MaxHealth, health->Armor, health->MaxArmor};
}

void GameWorld::SetPlayerHealth(const PlayerHealthValues& values) {
    Actor* player = CurrentPlayer.Get();
    CharacterHealth* health = player ? player->CharacterHealth() : nullptr;
    if (!health) return;
    // All four values are written as given, with no clamping here: HP 120 with MaxHP 100 is stored
    // as 120.
    health->MaxHealth = values.MaxHP;
    health->Health = values.HP;
    health->MaxArmor = values.MaxArmor;
    health->Armor = values.Armor;
}

OrderedMap<int, WeaponStatus> GameWorld::PlayerGuns() const {
    OrderedMap<int, WeaponStatus> guns;
    const Actor* player = CurrentPlayer.Get();
    const CharacterInventory* inventory = player ? player->Inventory.Get() : nullptr;
    if (!inventory) return guns;
    for (const auto& [slotId, description] : inventory->WeaponDic) {
        const BaseGun* gun = description.Gun();
        // A slot without a gun gets no entry at all; WeaponId 0 below means a gun that has no
        // weapon record.
        if (!gun) continue;
        WeaponStatus status;
        status.WeaponId = gun->WeaponInfo() ? gun->WeaponInfo()->ID : 0;
        status.LoadedBulletsLeft = gun->LoadedBulletsLeft();
        status.BulletInventory = gun->BulletsLeft();
        status.WeaponLevel = description.Level();
        guns[slotId] = status;
    }
    return guns;
}

int GameWorld::CurrentSlotId() const {
    const Actor* player = CurrentPlayer.Get();
    const CharacterInventory* inventory = player ? player->Inventory.Get() : nullptr;
    // -1 stands for no player or no inventory.
    return inventory ? inventory->CurrentSlotId : -1;
}

// Stores the id without checking that the slot holds a weapon.
void GameWorld::SetCurrentSlotId(int slotId) {
    Actor* player = CurrentPlayer.Get();
    if (CharacterInventory* inventory = player ? player->Inventory.Get() : nullptr)
        inventory->CurrentSlotId = slotId;
}

void GameWorld::AddPlayerWeapon(int slotId, const WeaponStatus& status) {
    Actor* player = CurrentPlayer.Get();
    if (!player) return;
    BaseGun* gun = player->AddOneWeapon(status.WeaponId, slotId, status.WeaponLevel);
    if (!gun) return;
    // Ammunition is set only after the weapon is added, because the gun does not exist before that
    // and the saved counts must replace whatever it starts with.
    gun->SetLoadedBulletsLeft(status.LoadedBulletsLeft);
    gun->SetBulletsLeft(status.BulletInventory);
}

ActiveSkillState GameWorld::PlayerActiveSkill() const {
    const Actor* player = CurrentPlayer.Get();
    const CharacterActiveSkill* skill = player ? player->ActiveSkillController.Get() : nullptr;
    if (!skill) return {};
    ActiveSkillState state;
    // A controller without a skill reports -1 but still reports its energy and count.
    state.SkillId = skill->CachedActiveSkillInfo ? skill->CachedActiveSkillInfo->Id : -1;
    state.SkillEnergy = skill->CurrentEnergy;
    state.SkillCount = skill->CurrentCount;
    return state;
}

void GameWorld::ReplaceActiveSkill(const ActiveSkillState& state) {
    Actor* player = CurrentPlayer.Get();
    CharacterActiveSkill* skill = player ? player->ActiveSkillController.Get() : nullptr;
    if (!skill) return;
    // The skill is replaced first, so that the saved count and energy are the last values written,
    // whatever the replacement sets.
    skill->ReplaceSkill(state.SkillId);
    skill->CurrentCount = state.SkillCount;
    skill->CurrentEnergy = state.SkillEnergy;
}

ThrowItemState GameWorld::PlayerThrowItem() const {
    const Actor* player = CurrentPlayer.Get();
    const CharacterGrenade* grenade = player ? player->GrenadeController.Get() : nullptr;
    if (!grenade) return {};
    // Id 0 means the controller has no weapon record; the remaining count is reported even then.
    return {grenade->WeaponInfo ? grenade->WeaponInfo->ID : 0, grenade->RemainCount};
}

void GameWorld::ReplaceThrowItem(int weaponId, int count) {
    Actor* player = CurrentPlayer.Get();
    if (CharacterGrenade* grenade = player ? player->GrenadeController.Get() : nullptr)
        grenade->ReplaceThrowItem(weaponId, count, false);
}

std::vector<int> GameWorld::PlayerPassableBuffIds() const {
    const Actor* player = CurrentPlayer.Get();
    return player && player->ActorBuffManager ? player->ActorBuffManager->canAddToOtherBuffIds
                                              : std::vector<int>{};
}

std::vector<int> GameWorld::PlayerAttachedBuffIds() const {
    const Actor* player = CurrentPlayer.Get();
    return player && player->ActorBuffManager ? player->ActorBuffManager->currentAttachedBuffIds
                                              : std::vector<int>{};
}

}  // namespace game
