// The numbers an actor gives the fight: the player's attack without a weapon, the damage of enemy and
// friendly characters, the madness and drone factors, the shield, the default armour, the health and
// armour changes of rewards, the exchange of health and attack, and the ammunition operations.

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Gun.h"
#include "game/data/GameDataManager.h"
#include "game/data/WeaponInfo.h"
#include "game/hud/AmmoBar.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/menu/GuideManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/IBattleWorld.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/menu/GameMenu.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

int CurrentSubLevel() {
    return GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
}

/// Madness steps of a per-unit value; a per-unit value of 0 gives no step.
float MadnessSteps(float madness, float perUnit) {
    return perUnit == 0.0f ? 0.0f : std::floor(madness / perUnit);
}

}  // namespace

float Actor::GetPlayerAttackWithoutWeapon() const {
    if (!IsPlayer()) return 0.0f;
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    const EffectInfluenceData& buffs = *influences.BuffProperty;
    const TalentInfluenceData& talents = *influences.TalentProperty;
    const EquipInfluenceData& equips = *influences.EquipProperty;
    // A bonus per lost step of health; a step of 0 gives none.
    float k = 1.0f + talents.AdvantageFactor;
    if (equips.AttackFactorBySelfHp) {
        const float step = MaxHealth() * StaticDatas::AttackFactorBySelfHpStep;
        if (step != 0.0f) k += std::floor((MaxHealth() - Health()) / step) * StaticDatas::AttackFactorBySelfFactor;
    }
    const int base = ChangedAttackByHealth > 0 ? ChangedAttackByHealth
                                               : talents.DefaultAttack + equips.Attack + buffs.Attack;
    const float q = static_cast<float>(engine::Mathf::RoundHalfEven(GetActorAttackFactor() * static_cast<float>(base)));
    const float b = std::floor((1.0f + buffs.AttackFactor + equips.AttackFactor) * q);
    return k * b + static_cast<float>(buffs.Attack);
}

float Actor::GetEnemyDamage() const {
    if (!Info) return 0.0f;
    const float g = IsSupportMadness ? MadnessSteps(MadnessFraction, MadnessAttackPerUnit) + 1.0f : 1.0f;
    const int m = UserData::CalculateSelectedBigMapIndex();
    const int dan = StaticDatas::EnemyAttackGrowWaveDan;
    const int w = dan == 0 ? 0 : (CurrentSubLevel() + 1) / dan;
    const float mapGrowth = GameHelper::PowF(StaticDatas::EnemyAttackGrowBigMapFactor, static_cast<float>(m - 1));
    const float attack = static_cast<float>(Info->Attack);
    if (Info->IsBoss) return mapGrowth * attack * g;
    // The madness multiplies the exponent of the wave growth, not the damage.
    return mapGrowth * attack * GameHelper::PowF(StaticDatas::EnemyAttackGrowWaveFactor, g * static_cast<float>(w));
}

float Actor::GetFriendDamage() const {
    if (!Info) return 0.0f;
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    // Without a current player the player's part of the attack is 0.
    Actor* player = GameWorld::Instance ? GameWorld::Instance->CurrentPlayer.Get() : nullptr;
    const float p = player ? player->GetPlayerAttackWithoutWeapon() : 0.0f;
    return (p * Info->AttackFactor + static_cast<float>(Info->Attack)) *
           (1.0f + influences.EquipProperty->DroneAttackFactor) * (1.0f + influences.TalentProperty->DroneAttackFactor);
}

float Actor::MadnessAttackCDFactor() const {
    return 1.0f / (std::floor(MadnessFraction / 0.55f) + 1.0f);
}

float Actor::AttackRateFactor() const {
    const bool friendlyDrone = Info && Info->Type == ActorType::Drone && IsFriend();
    return friendlyDrone && GameWorld::CurrentInfluences().BuffProperty->DroneDoubleAttack ? 2.0f : 1.0f;
}

float Actor::AttackCDFactor() const {
    const bool friendlyDrone = Info && Info->Type == ActorType::Drone && IsFriend();
    return friendlyDrone ? 1.0f - GameWorld::CurrentInfluences().BuffProperty->DroneReduceCD : 1.0f;
}

void Actor::InitDefaultArmor(int count) {
    game::CharacterHealth* health = _health.Get();
    if (!health) return;
    const int armor = count + (Info ? Info->Armor : 0);
    health->MaxArmor = static_cast<float>(armor);
    health->AddArmor(static_cast<float>(armor));
}

void Actor::SetProtect(bool value) {
    Protected = value;
    UpdateMat();
}

void Actor::UpdateHealthByGetSkill(int changeValue, float changePercent, bool changeMax) {
    game::CharacterHealth* health = _health.Get();
    if (!health) return;
    const int v = changeValue + GameHelper::FloorToInt(health->MaxHealth * changePercent);
    if (changeMax) health->MaxHealth += static_cast<float>(v);
    health->Heal(static_cast<float>(std::max(v, 0)));
}

void Actor::UpdateArmorByGetSkill(int changeValue, float changePercent, bool changeMax) {
    game::CharacterHealth* health = _health.Get();
    if (!health) return;
    // A share of the maximum health, not of the maximum armour.
    const int v = changeValue + GameHelper::FloorToInt(health->MaxHealth * changePercent);
    if (changeMax) health->MaxArmor += static_cast<float>(v);
    health->AddArmor(static_cast<float>(std::max(v, 0)));
}

void Actor::clampLivingHealth() {
    game::CharacterHealth* health = _health.Get();
    if (health && IsAlive() && health->Health < 1.0f) health->Health = std::min(1.0f, health->MaxHealth);
}

void Actor::LostHealthByEvent(int lostValue) {
    game::CharacterHealth* health = _health.Get();
    if (!health) return;
    health->Health += static_cast<float>(lostValue);
    if (IsPlayer())
        EventDispatcher::TriggerEvent(Texts::EventUpdateHP, GameHelper::CeilToInt(health->Health),
                                      GameHelper::CeilToInt(health->MaxHealth));
}

void Actor::LostHealthByGetSkill(float changePercent) {
    game::CharacterHealth* health = _health.Get();
    if (!health) return;
    health->Health += std::floor(health->Health * changePercent);
    // At low health the share rounds down to a whole point: a living character is not left at 0, where
    // no hit could kill it any more.
    clampLivingHealth();
    if (IsPlayer())
        EventDispatcher::TriggerEvent(Texts::EventUpdateHP, GameHelper::CeilToInt(health->Health),
                                      GameHelper::CeilToInt(health->MaxHealth));
}

namespace {

/// The attack the exchanges work with: the one fixed by an earlier exchange, else the talent's and the
/// equipment's (no battle buff, no factors).
int ExchangeAttack(int changedAttackByHealth) {
    if (changedAttackByHealth > 0) return changedAttackByHealth;
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    return influences.TalentProperty->DefaultAttack + influences.EquipProperty->Attack;
}

}  // namespace

void Actor::GetExchangeHpAndAttack(int& attack, int& hp) const {
    attack = ExchangeAttack(ChangedAttackByHealth);
    hp = engine::Mathf::RoundHalfEven(Health());
}

void Actor::ExchangeHpAndAttack() {
    game::CharacterHealth* health = _health.Get();
    if (!health) return;
    const float a = static_cast<float>(ExchangeAttack(ChangedAttackByHealth));
    const float h = health->Health;
    health->MaxHealth = std::max(health->MaxHealth, a);
    health->Health = a;
    clampLivingHealth();
    health->Heal(0.0f);
    ChangedAttackByHealth = engine::Mathf::RoundHalfEven(h);
}

void Actor::AverageHpAndAttack() {
    game::CharacterHealth* health = _health.Get();
    if (!health) return;
    const float a = static_cast<float>(ExchangeAttack(ChangedAttackByHealth));
    const int b = engine::Mathf::RoundHalfEven((health->Health + a) * 0.5f);
    health->MaxHealth = std::max(health->MaxHealth, static_cast<float>(b));
    health->Health = static_cast<float>(b);
    clampLivingHealth();
    health->Heal(0.0f);
    ChangedAttackByHealth = b;
}

// --- ammunition ------------------------------------------------------------------------------------------

namespace {

/// Calls visit with every slot's gun (every gun of the game is a `Gun`).
template <typename F>
void ForEachGun(CharacterInventory* inventory, F&& visit) {
    if (!inventory) return;
    for (auto& [slot, weapon] : inventory->WeaponDic) {
        (void)slot;
        if (Gun* gun = dynamic_cast<Gun*>(weapon.Gun())) visit(*gun);
    }
}

}  // namespace

void Actor::AddAmmo(int count) {
    ForEachGun(Inventory.Get(), [count](Gun& gun) {
        std::shared_ptr<const game::WeaponInfo> info = gun.WeaponInfo();
        const float scale = info ? info->BuffAmmoScale : 1.0f;
        gun.BulletInventory =
            GameHelper::SaturatingAdd(gun.BulletInventory, GameHelper::FloorToInt(static_cast<float>(count) * scale));
    });
}

void Actor::SubAmmo(int count) {
    // What the reserve cannot give is taken from the magazine.
    ForEachGun(Inventory.Get(), [count](Gun& gun) {
        const int d = gun.BulletInventory - count;
        if (d >= 0) {
            gun.BulletInventory = d;
        } else {
            gun.BulletInventory = 0;
            gun.LoadedBullets = std::max(gun.LoadedBullets + d, 0);
        }
    });
}

void Actor::DoubleAmmo() {
    ForEachGun(Inventory.Get(), [](Gun& gun) {
        gun.BulletInventory = GameHelper::SaturatingAdd(gun.LoadedBullets, GameHelper::SaturatingMul(2, gun.BulletInventory));
    });
}

void Actor::reliveGuns() {
    ForEachGun(Inventory.Get(), [](Gun& gun) { gun.OnRelive(); });
}

BaseGun* Actor::AddOneWeapon(int weaponId, int replaceSlot, int level) {
    CharacterInventory* inventory = Inventory.Get();
    auto found = GameDataManager::WeaponInfoDic.find(weaponId);
    if (found == GameDataManager::WeaponInfoDic.end() || !found->second) {
        engine::Log::Warning("Actor {0}: no weapon {1} to put into slot {2}; the slots stay as they are",
                             Info ? Info->Id : 0, weaponId, replaceSlot);
        return nullptr;
    }
    if (!inventory) return nullptr;
    // 1. A weapon that does not combine gets a full reserve more when the slot holds it already.
    if (found->second->DisableCombine) {
        if (auto slot = inventory->WeaponDic.find(replaceSlot); slot != inventory->WeaponDic.end()) {
            if (Gun* gun = dynamic_cast<Gun*>(slot->second.Gun()); gun && gun->WeaponId == weaponId) {
                gun->BulletInventory = GameHelper::SaturatingAdd(gun->BulletInventory, gun->GetMaxInventory());
                return gun;
            }
        }
    }
    // 2.
    BaseGun* gun = inventory->AddOneWeapon(weaponId, replaceSlot, level);
    if (!gun) return nullptr;
    // 3.
    CharacterMotor* motor = _motor.Get();
    if (motor && replaceSlot == inventory->CurrentSlotId) motor->SetEquipWeapon(inventory->WeaponDic[replaceSlot]);
    // 4.
    GuideManager::Instance().OnGuideEvent(GuideEvent::OnBattleGetWeapon);
    // 5. A slot without an ammo bar has nothing to show.
    BattleHUDPanel* hud = GameMenu::Instance ? GameMenu::Instance->BattleHUDPanel.Get() : nullptr;
    if (AmmoBar* bar = hud ? hud->WeaponAmmoBar(replaceSlot) : nullptr) {
        bar->Motor = motor;
        bar->Target = dynamic_cast<Gun*>(gun);
        bar->Init();
    }
    return gun;
}

void Actor::UpdateThrowMax() {
    if (CharacterGrenade* grenades = GrenadeController.Get()) grenades->UpdateThrowItemMaxCount();
}

}  // namespace game
