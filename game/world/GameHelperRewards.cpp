// The reward operation that GameHelper offers; it lives with the battle world, which owns the battle's
// modifier records, the player and its drones, since the core layer below does not know them.

#include <algorithm>
#include <array>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/WeaponDescription.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BaseGun.h"
#include "game/combat/CharacterActiveSkill.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Hit.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/DataEnums.h"
#include "game/data/EffectInfluenceData.h"
#include "game/data/EquipInfluenceData.h"
#include "game/data/GameDataManager.h"
#include "game/data/InfluenceRules.h"
#include "game/data/RewardInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/TalentInfluenceData.h"
#include "game/data/WeaponInfo.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

/// The buff kinds whose whole effect is a one-off change to the player or the battle: a replay of the
/// snapshot's rewards skips them, since the snapshot restores health, armour, ammunition, drones, the
/// throwable and the skill itself.
constexpr std::array kOnceBuffs = {
    BuffType::UnlimitedAmmo, BuffType::MaxHP,         BuffType::RecoverHP,     BuffType::Armor,
    BuffType::DoubleAmmo,    BuffType::Gambler,       BuffType::DeadlyGambler, BuffType::Drone,
    BuffType::OneGrenade,    BuffType::FillUpGrenade, BuffType::ActiveSkill,   BuffType::DroneDouble,
};

// A linear search is enough for so short a list. A new kind with a one-off effect has to be added
// to it, or a replay will apply that effect again.
bool IsOnceBuff(BuffType type) {
    return std::find(kOnceBuffs.begin(), kOnceBuffs.end(), type) != kOnceBuffs.end();
}

/// A Weapon reward: into a free slot at once, else the panel that decides (slot choice or level-up).
bool ApplyWeapon(const RewardInfo& reward, Actor* player, bool& isWaitingForChooseSlot,
                 bool& isWaitingForWeaponLevelUp, bool& panelAsked) {
    auto found = GameDataManager::WeaponInfoDic.find(reward.WeaponId);
    // An unknown id leaves panelAsked false, so the caller still goes on to the reward effect
    // although the result is false.
    if (found == GameDataManager::WeaponInfoDic.end() || !found->second) return false;
    const std::shared_ptr<WeaponInfo>& weapon = found->second;
    const int slot = weapon->SlotLimit;
    const CharacterInventory* inventory = player ? player->Inventory.Get() : nullptr;
    if (inventory) {
        auto held = inventory->WeaponDic.find(slot);
        // A slot entry that holds no gun is a free slot: there is nothing to merge or replace.
        const BaseGun* gun = held != inventory->WeaponDic.end() ? held->second.Gun() : nullptr;
        if (gun) {
            // A gun without weapon info counts as id 0, so it does not match a reward with a
            // nonzero id and leads to the slot choice.
            const int heldId = gun->WeaponInfo() ? gun->WeaponInfo()->ID : 0;
            // Level-up needs the same weapon, one that may be combined and a held level below the
            // maximum. If WeaponMaxLevel were 5, the same gun at level 4 would open the level-up
            // panel and at level 5 the slot choice.
            if (heldId != reward.WeaponId || weapon->DisableCombine ||
                held->second.Level() >= StaticDatas::WeaponMaxLevel) {
                isWaitingForChooseSlot = true;
                EventDispatcher::TriggerEvent(Texts::EventOnOpenChooseSlotPanel, reward.WeaponId,
                                              StaticDatas::IsOpenGambler);
            } else {
                isWaitingForWeaponLevelUp = true;
                EventDispatcher::TriggerEvent(Texts::EventOnShowWeaponLevelUpPanel, weapon,
                                              StaticDatas::IsOpenGambler);
            }
            // The return value alone cannot tell a pending choice from an unknown weapon, so this
            // flag carries the difference to the caller.
            panelAsked = true;
            return false;
        }
    }
    // Reached when the slot is free, when the player has no inventory and when there is no player.
    // The last case adds nothing but still counts as applied.
    if (player) player->AddOneWeapon(reward.WeaponId, slot, 0);
    return true;
}

/// A Buff reward's row. The lasting parts of the battle-buff record are the data layer's rule, so the
/// record a replay builds is the one the battle built.
void ApplyBuff(const RewardInfo& reward, GameWorld* world, Actor* player, bool& isGambler) {
    const float g = reward.GrowPercent;
    const int c = reward.Count;
    // WeaponId doubles as the id each kind needs: the actor to spawn, the throwable, the buff or
    // the skill.
    const int w = reward.WeaponId;
    // Reads fall back to the current influences when there is no world, while writes go through
    // buffs, which is null in that case.
    const BattleInfluences& influences = world ? world->influences : GameWorld::CurrentInfluences();
    EffectInfluenceData* buffs = world ? world->influences.BuffProperty.get() : nullptr;
    ActorBuffManager* playerBuffs = player ? player->ActorBuffManager.get() : nullptr;
    // Null without a player. The cases below use it only behind a test of player or of
    // playerBuffs, and playerBuffs is non-null only with a player.
    engine::Node* playerNode = player ? player->GetNode() : nullptr;
    switch (reward.BuffType) {
        case BuffType::UnlimitedAmmo:
            // The record changes before the event goes out, so that whatever refreshes weapon data
            // reads the new value.
            if (buffs) InfluenceRules::ApplyBuffReward(*buffs, reward);
            EventDispatcher::TriggerEvent(Texts::EventRefreshWeaponData);
            if (player) player->LostHealthByGetSkill(-StaticDatas::UnlimitedAmmoMaxHPLostFactor);
            return;
        case BuffType::MaxHP:
            if (player) player->UpdateHealthByGetSkill(c, g, true);
            return;
        case BuffType::RecoverHP: {
            // Equipment scales both the flat and the percentage part. A RecoverHPFactor of 0.5
            // gives f = 1.5, so a count of 25 becomes 37.5, floored to 37, and a growth of 0.1
            // becomes 0.15. Without equipment data f is 1.
            const float f =
                1.0f + (influences.EquipProperty ? influences.EquipProperty->RecoverHPFactor : 0.0f);
            if (player)
                player->UpdateHealthByGetSkill(GameHelper::FloorToInt(f * static_cast<float>(c)), g * f,
                                               false);
            return;
        }
        case BuffType::Armor:
            if (player) player->UpdateArmorByGetSkill(c, g, true);
            return;
        case BuffType::DoubleAmmo:
            if (player) player->DoubleAmmo();
            return;
        case BuffType::Gambler:
        case BuffType::DeadlyGambler:
            isGambler = true;
            // The health cost is taken before the panel opens. The flag and the event do not
            // depend on a player being present.
            if (player) player->LostHealthByGetSkill(g);
            EventDispatcher::TriggerEvent(Texts::EventShowGamblerRewardPanel, c);
            return;
        case BuffType::Drone:
            // Without a player the drones would join the enemies' queue.
            if (!world || !player) return;
            // A count of 0 or less still spawns one drone.
            for (int i = 0; i < std::max(1, c); ++i) {
                Actor* drone =
                    world->SpawnActor(player, w, playerNode->Position(), engine::Quat::Identity(), true);
                // Drones are registered by their unique id; a failed spawn is skipped and the loop
                // goes on.
                if (drone) world->PlayerDrones[drone->UniqueId] = drone;
            }
            return;
        case BuffType::OneGrenade:
        case BuffType::FillUpGrenade:
            if (CharacterGrenade* grenade = player ? player->GrenadeController.Get() : nullptr) {
                // Filling up passes 0 as the amount and sets the last argument instead. The single
                // grenade passes 1, or 2 when the talent for a double throw is held.
                if (reward.BuffType == BuffType::FillUpGrenade) {
                    grenade->ReplaceThrowItem(w, 0, true);
                } else {
                    const bool twice =
                        influences.TalentProperty && influences.TalentProperty->StudyDoubleThrowProp;
                    grenade->ReplaceThrowItem(w, twice ? 2 : 1, false);
                }
            }
            return;
        case BuffType::AttachBuff:
            if (playerBuffs) playerBuffs->AttachBuffToActor(w, playerNode);
            return;
        case BuffType::ActiveSkill:
            if (CharacterActiveSkill* skill = player ? player->ActiveSkillController.Get() : nullptr)
                skill->ReplaceSkill(w);
            return;
        case BuffType::TriggerBuff:
            if (playerBuffs) {
                // TriggerBuff takes a list of ids, so the single id is wrapped in an array. The
                // empty Hit is passed because no hit caused this trigger.
                const int ids[] = {w};
                playerBuffs->TriggerBuff(BuffTriggerEvent::AtOnce, ids, playerNode, Hit{}, false);
            }
            return;
        case BuffType::AddCanAddToOtherBuff:
            if (playerBuffs) playerBuffs->AddCanAddToOtherBuff(w);
            return;
        case BuffType::AddCanAddToOtherBuffIncludeMirroe:
            if (playerBuffs) playerBuffs->AddCanAddToOtherBuff(w);
            // The player's own manager is handled first, then that of each enemy target. Handles
            // that no longer resolve and actors without a buff manager are skipped.
            if (world)
                for (const ComponentHandle<Actor>& target : world->EnemyForceTargets)
                    if (Actor* actor = target.Get(); actor && actor->ActorBuffManager)
                        actor->ActorBuffManager->AddCanAddToOtherBuff(w);
            return;
        case BuffType::DroneDouble:
            if (world) world->DroneDouble();
            return;
        // Only kinds without a case of their own reach the shared code below, since every other
        // case returns. A new kind that merely changes the record needs no case here.
        default:
            break;
    }
    // The kinds kept in the battle-buff record, and the refreshes some of them need.
    if (buffs) InfluenceRules::ApplyBuffReward(*buffs, reward);
    // These refreshes follow the record change above, because they have to work from the new
    // values. The fire rate is refreshed on the player directly, so it is skipped without one.
    if (reward.BuffType == BuffType::Attack || reward.BuffType == BuffType::ReloadSpeed)
        EventDispatcher::TriggerEvent(Texts::EventRefreshWeaponData);
    else if (reward.BuffType == BuffType::AttackSpeed && player)
        player->RefreshFireRate();
}

/// The reward's effect at the player's effect point, returned to the pool after its handler's life.
void ShowRewardEffect(const std::string& path, const Actor* player) {
    BattleManager* hub = BattleManager::Current.get();
    // An empty path means the reward has no effect and passes silently, while a path that cannot
    // be loaded is logged.
    if (path.empty() || !hub) return;
    auto prefab = engine::TemplateLibrary::Load(path);
    if (!prefab) {
        engine::Log::Warning("DoBuffRweward: reward effect \"{0}\" has no template: not shown", path);
        return;
    }
    engine::Node* effect = hub->GameFxSpawner(prefab, glm::vec3(0.0f), engine::Quat::Identity());
    if (!effect) {
        engine::Log::Warning("DoBuffRweward: the pool gives no reward effect \"{0}\": not shown", path);
        return;
    }
    EffectHandler* handler = effect->GetComponent<EffectHandler>();
    // A template without a handler gets one here, since both the attachment and the time until
    // despawn depend on it.
    if (!handler) handler = effect->AddComponent<EffectHandler>();
    handler->Init(player ? player->EffectPoint(handler->EP) : nullptr);
    // A negative life is raised to 0 before it is passed on as the delay.
    hub->GameFxDespawner(effect, std::max(0.0f, handler->Life));
}

}  // namespace

// Applies one reward to the running battle and reports whether it took effect. The three flags
// tell the caller which panel or follow-up the reward has opened. In playback only Buff rewards
// are considered, and no reward effect is shown for any type.
bool GameHelper::DoBuffRweward(const RewardInfo& rewardInfo, bool& isWaitingForChooseSlot, bool& isGambler,
                               bool& isWaitingForWeaponLevelUp, bool isPlayback) {
    // Cleared before any return, so the caller does not see values left from an earlier reward.
    isWaitingForChooseSlot = false;
    isGambler = false;
    isWaitingForWeaponLevelUp = false;
    GameWorld* world = GameWorld::Instance;
    Actor* player = world ? world->CurrentPlayer.Get() : nullptr;

    bool result = false;
    switch (rewardInfo.Type) {
        case RewardType::Weapon: {
            // Leaving before ApplyWeapon keeps a replay from opening a weapon panel.
            if (isPlayback) return false;
            bool panelAsked = false;
            result = ApplyWeapon(rewardInfo, player, isWaitingForChooseSlot, isWaitingForWeaponLevelUp,
                                 panelAsked);
            // Nothing has been granted while the panel waits for the player's choice, so the
            // reward effect is not shown yet.
            if (panelAsked) return false;
            break;
        }
        case RewardType::Ammo:
            if (isPlayback) return false;
            // Ammunition is added only for the Common type and with a player, yet the reward
            // counts as applied either way.
            if (rewardInfo.BulletType == BulletType::Common && player) player->AddAmmo(rewardInfo.Count);
            result = true;
            break;
        case RewardType::Buff:
            if (isPlayback) {
                // A skipped one-off buff still returns true, so the replay treats it as handled.
                if (!IsOnceBuff(rewardInfo.BuffType)) ApplyBuff(rewardInfo, world, player, isGambler);
                return true;
            }
            ApplyBuff(rewardInfo, world, player, isGambler);
            result = true;
            break;
        default:
            if (isPlayback) return false;
            break;
    }
    // Reached outside playback unless a weapon panel was opened, so the effect can also appear
    // with a false result, for example for a reward type without a case.
    ShowRewardEffect(rewardInfo.EffectPath, player);
    return result;
}

}  // namespace game
