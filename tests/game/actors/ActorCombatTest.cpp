// The actor's combat figures: the player's attack and its exchanges with health, the enemies' and
// friends' damage, madness and drone factors, health and armour from rewards, ammunition and weapons.

#include <gtest/gtest.h>

#include "game/combat/CharacterGrenade.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/Gun.h"
#include "game/hud/AmmoBar.h"
#include "game/hud/BattleHUDPanel.h"
#include "tests/game/actors/ActorFixture.h"

namespace game::test {
namespace {

// Adds a fighter that can carry weapons: the "Test/Gunner" template has the hand node that a
// weapon is hung on, an inventory and a grenade controller. Gunner spawns it, GunWeapon supplies
// records and gun objects, and GunIn reads back what a slot holds.
class ActorCombatTest : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        RegisterMover("Test/Gunner", controller, [](engine::Node& root) {
            engine::Node::Create("Weapon_R", &root);
            root.AddComponent<CharacterInventory>();
            root.AddComponent<CharacterGrenade>();
        });
    }

    /// A weapon record whose object "Weapons/Test<id>" holds a gun of magazine 30.
    std::shared_ptr<WeaponInfo> GunWeapon(int id, int reserve = 100) {
        // The record finds its object through PrefabName: id 11 becomes "Test11" and the template
        // "Weapons/Test11". The magazine is written to both record and gun, the reserve only to
        // the record, from which a gun gets it when it is added.
        auto weapon = Weapon(id);
        weapon->PrefabName = "Test" + std::to_string(id);
        weapon->BulletInventory = reserve;
        weapon->MagazineSize = 30;
        engine::TemplateLibrary::RegisterTemplate("Weapons/" + weapon->PrefabName, [](engine::Node& root) {
            auto* gun = root.AddComponent<Gun>();
            gun->MagazineSize = 30;
            gun->LoadedBullets = 30;
        });
        return weapon;
    }

    // The player fights in group 0, any other gunner in group 2.
    Actor* Gunner(bool player = true) {
        return Fighter(player ? 0 : 2, Record(), glm::vec3(0.0f), player, "Test/Gunner");
    }

    // An empty slot throws in at(); a weapon that is not a Gun comes back as null.
    static Gun* GunIn(Actor* actor, int slot) {
        return dynamic_cast<Gun*>(actor->Inventory->WeaponDic.at(slot).Gun());
    }
};

TEST_F(ActorCombatTest, ThePlayersAttackAndItsExchangesWithHealth) {
    battle.influences.TalentProperty->DefaultAttack = 10;
    battle.influences.EquipProperty->Attack = 5;
    battle.influences.BuffProperty->Attack = 3;
    Actor* player = Player();
    EXPECT_FLOAT_EQ(player->GetPlayerAttackWithoutWeapon(), 21.0f);  // 18 then 3 again after the factors
    // Only the player has this figure.
    EXPECT_FLOAT_EQ(Fighter()->GetPlayerAttackWithoutWeapon(), 0.0f);

    int attack = 0, hp = 0;
    player->CharacterHealth()->Health = 40.0f;
    // The attack offered for exchange is 10 + 5, without the buff's 3.
    player->GetExchangeHpAndAttack(attack, hp);
    EXPECT_EQ(attack, 15);
    EXPECT_EQ(hp, 40);
    player->ExchangeHpAndAttack();
    EXPECT_EQ(player->ChangedAttackByHealth, 40);
    // The 40 takes the place of the whole 18, and the 3 added after the factors stays.
    EXPECT_FLOAT_EQ(player->GetPlayerAttackWithoutWeapon(), 43.0f);
    EXPECT_FLOAT_EQ(player->Health(), 15.0f);

    // The mean of 15 and 40 rounds half to even: 27.5 gives 28.
    player->AverageHpAndAttack();
    EXPECT_EQ(player->ChangedAttackByHealth, 28);
    EXPECT_FLOAT_EQ(player->Health(), 28.0f);
}

TEST_F(ActorCombatTest, TheSelfHealthBonusCountsLostStepsAndAStepOfZeroGivesNone) {
    battle.influences.TalentProperty->DefaultAttack = 100;
    battle.influences.EquipProperty->AttackFactorBySelfHp = true;
    // A step is this share of the maximum health, here 20 of 100, and each whole step lost adds
    // 0.1 to the factor. Health 55 has lost 45, two whole steps, so 100 x 1.2 = 120.
    StaticDatas::AttackFactorBySelfHpStep = 0.2f;
    StaticDatas::AttackFactorBySelfFactor = 0.1f;
    Actor* player = Player();
    player->CharacterHealth()->Health = 55.0f;  // two whole steps of 20 lost
    EXPECT_FLOAT_EQ(player->GetPlayerAttackWithoutWeapon(), 120.0f);
    // The step is a divisor, so 0 has to be caught and leaves the plain attack.
    StaticDatas::AttackFactorBySelfHpStep = 0.0f;
    EXPECT_FLOAT_EQ(player->GetPlayerAttackWithoutWeapon(), 100.0f);
}

TEST_F(ActorCombatTest, ExchangesAndLossesNeverLeaveALivingCharacterAtZero) {
    Actor* player = Player();
    // No attack to exchange for: the health stays at 1, so the next hit can kill.
    player->ExchangeHpAndAttack();
    EXPECT_FLOAT_EQ(player->Health(), 1.0f);
    EXPECT_EQ(player->ChangedAttackByHealth, 100);
    // Takes away the 100 gained by the exchange, so the mean is again that of attack 0 and health
    // 1.
    player->ChangedAttackByHealth = 0;
    player->AverageHpAndAttack();  // round(0.5) = 0
    EXPECT_FLOAT_EQ(player->Health(), 1.0f);
    player->LostHealthByGetSkill(-0.5f);  // floor(-0.5) = -1
    EXPECT_FLOAT_EQ(player->Health(), 1.0f);
    EXPECT_TRUE(player->IsAlive());
    // A hit has no floor of 1, unlike the exchanges and losses above.
    player->Motor()->OnHit(HitOf(1.0f));
    EXPECT_FALSE(player->IsAlive());

    Actor* other = Fighter();
    // Here the loss is a share, a quarter of 100; LostHealthByEvent takes plain points.
    other->LostHealthByGetSkill(-0.25f);
    EXPECT_FLOAT_EQ(other->Health(), 75.0f);
    other->LostHealthByEvent(-70);
    EXPECT_FLOAT_EQ(other->Health(), 5.0f);
}

TEST_F(ActorCombatTest, HealthAndArmourRewardsAreSharesOfTheMaximumHealth) {
    Actor* player = Player(Record(500));
    player->InitDefaultArmor(10);
    EXPECT_FLOAT_EQ(player->CharacterHealth()->MaxArmor, 10.0f);
    // The share is of the maximum health: 0.1 x 500 = 50 on top of 10. With the last argument
    // true, the maximum rises and the armour with it.
    player->UpdateArmorByGetSkill(0, 0.1f, true);
    EXPECT_FLOAT_EQ(player->CharacterHealth()->MaxArmor, 60.0f);
    EXPECT_FLOAT_EQ(player->CharacterHealth()->Armor, 60.0f);
    player->CharacterHealth()->Health = 300.0f;
    // 10 + 0.1 x 500 = 60 points, and the maximum stays at 500, as the next call shows: its 0.2
    // gives 100, not more.
    player->UpdateHealthByGetSkill(10, 0.1f, false);
    EXPECT_FLOAT_EQ(player->Health(), 360.0f);
    player->UpdateHealthByGetSkill(0, 0.2f, true);
    EXPECT_FLOAT_EQ(player->MaxHealth(), 600.0f);
    EXPECT_FLOAT_EQ(player->Health(), 460.0f);
    player->UpdateHealthByGetSkill(-50, 0.0f, false);  // a loss heals nothing
    EXPECT_FLOAT_EQ(player->Health(), 460.0f);
}

// The madness in whole units of perUnit gives steps: 0.6 / 0.25 is 2. A boss's damage is
// multiplied by 1 + 2, hence 30. For the others the same 3 multiplies the wave steps: sub-level 9
// is the tenth wave, two steps of 5, so 10 x 2^6 = 640. Sub-level 4 is the fifth wave, one step.
struct DamageCase {
    const char* name;
    bool boss;
    float madness;
    float perUnit;
    int subLevel;
    float expected;
};

// Attack 10 on the first map, wave growth 2 per step of 5 waves.
const DamageCase kDamageCases[] = {
    {"a boss's madness triples its damage", true, 0.6f, 0.25f, 0, 30.0f},
    {"the madness multiplies the wave exponent of the others", false, 0.6f, 0.25f, 9, 640.0f},
    {"no madness: one wave step", false, 0.0f, 0.25f, 4, 20.0f},
    {"a madness unit of 0 gives no madness step", true, 0.6f, 0.0f, 0, 10.0f},
};

TEST_F(ActorCombatTest, EnemyDamageGrowsWithTheWavesAndTheMadness) {
    StaticDatas::EnemyAttackGrowWaveDan = 5;
    StaticDatas::EnemyAttackGrowWaveFactor = 2.0f;
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        auto info = Record();
        info->Attack = 10;
        info->IsBoss = c.boss;
        // Each case gets a new enemy, so no madness value is left over from the case before.
        Actor* enemy = Fighter(2, info);
        enemy->IsSupportMadness = true;
        enemy->MadnessFraction = c.madness;
        enemy->MadnessAttackPerUnit = c.perUnit;
        menu->CurrentSubLevel = c.subLevel;
        EXPECT_FLOAT_EQ(enemy->GetEnemyDamage(), c.expected);
    }
    // A wave step of 0 would divide by zero; it means no growth, even in the tenth wave.
    StaticDatas::EnemyAttackGrowWaveDan = 0;
    menu->CurrentSubLevel = 9;
    auto info = Record();
    info->Attack = 10;
    EXPECT_FLOAT_EQ(Fighter(2, info)->GetEnemyDamage(), 10.0f);
}

TEST_F(ActorCombatTest, FriendsAndDronesTakeThePlayersAttackAndTheDroneBuffs) {
    battle.influences.EquipProperty->DroneAttackFactor = 0.5f;
    battle.influences.TalentProperty->DroneAttackFactor = 1.0f;
    auto info = Record();
    info->Attack = 4;
    info->AttackFactor = 0.5f;
    info->Type = ActorType::Drone;
    Actor* drone = Fighter(0, info);
    // Without a current player the player's part is 0.
    EXPECT_FLOAT_EQ(drone->GetFriendDamage(), 12.0f);  // 4 x 1.5 x 2
    battle.influences.TalentProperty->DefaultAttack = 20;
    Player();
    // The record's AttackFactor of 0.5 takes 10 of the player's 20. The sum is then multiplied by
    // 1.5 and by 2, the equipment's and the talent's drone factors, which multiply each other
    // instead of adding up.
    EXPECT_FLOAT_EQ(drone->GetFriendDamage(), 42.0f);  // (10 + 4) x 3

    EXPECT_FLOAT_EQ(drone->AttackRateFactor(), 1.0f);
    battle.influences.BuffProperty->DroneDoubleAttack = true;
    battle.influences.BuffProperty->DroneReduceCD = 0.25f;
    EXPECT_FLOAT_EQ(drone->AttackRateFactor(), 2.0f);
    EXPECT_FLOAT_EQ(drone->AttackCDFactor(), 0.75f);
    // The same record in the enemies' group: the player's drone buffs do not reach it.
    Actor* enemyDrone = Fighter(2, info);
    EXPECT_FLOAT_EQ(enemyDrone->AttackRateFactor(), 1.0f);
    EXPECT_FLOAT_EQ(enemyDrone->AttackCDFactor(), 1.0f);

    // The cooldown halves only above a madness of one half; exactly 0.5 changes nothing.
    enemyDrone->MadnessFraction = 0.6f;
    EXPECT_FLOAT_EQ(enemyDrone->MadnessAttackCDFactor(), 0.5f);
    enemyDrone->MadnessFraction = 0.5f;
    EXPECT_FLOAT_EQ(enemyDrone->MadnessAttackCDFactor(), 1.0f);
}

// The reserve pays first and the magazine covers the rest: 10 taken from a reserve of 4 leaves 6
// for the magazine, 30 - 6 = 24. With only 3 loaded both end at 0.
struct AmmoCase {
    const char* name;
    int reserve;
    int loaded;
    int taken;
    int reserveAfter;
    int loadedAfter;
};

const AmmoCase kSubAmmo[] = {
    {"from the reserve", 40, 30, 10, 30, 30},
    {"the shortfall from the magazine", 4, 30, 10, 0, 24},
    {"never below an empty magazine", 4, 3, 10, 0, 0},
};

TEST_F(ActorCombatTest, AmmunitionGoesToAndFromEveryGun) {
    GunWeapon(11)->BuffAmmoScale = 1.5f;
    GunWeapon(12);
    Actor* player = Gunner();
    ASSERT_NE(player->AddOneWeapon(11, 0, 0), nullptr);
    ASSERT_NE(player->AddOneWeapon(12, 1, 0), nullptr);
    Gun* first = GunIn(player, 0);
    Gun* second = GunIn(player, 1);
    for (const AmmoCase& c : kSubAmmo) {
        SCOPED_TRACE(c.name);
        // Both counts are set anew, so the rows do not depend on their order.
        first->BulletInventory = c.reserve;
        first->LoadedBullets = c.loaded;
        player->SubAmmo(c.taken);
        EXPECT_EQ(first->BulletInventory, c.reserveAfter);
        EXPECT_EQ(first->LoadedBullets, c.loadedAfter);
    }
    first->BulletInventory = 60;
    first->LoadedBullets = 30;
    second->BulletInventory = 0;
    second->LoadedBullets = 5;
    // The total is doubled, magazine included, and the gain goes to the reserve while the loaded
    // bullets stay: 2 x 90 - 30 = 150, and 2 x 5 - 5 = 5.
    player->DoubleAmmo();
    EXPECT_EQ(first->BulletInventory, 150);  // 180 in all, twice 90
    EXPECT_EQ(second->BulletInventory, 5);
    player->AddAmmo(3);
    EXPECT_EQ(first->BulletInventory, 154);  // floor(3 x 1.5)
    // The second gun has no scale set and gets the plain 3.
    EXPECT_EQ(second->BulletInventory, 8);
}

TEST_F(ActorCombatTest, AddOneWeaponEquipsTheCurrentSlotAndBindsItsAmmoBar) {
    GunWeapon(21);
    GunWeapon(22);
    // The panel has a single bar, so slot 1 lies past the end of its list.
    auto* hud = engine::Node::Create("Hud")->AddComponent<BattleHUDPanel>();
    auto* bar0 = engine::Node::Create("Bar0")->AddComponent<AmmoBar>();
    hud->WeaponAmmoBars = {bar0};  // no bar for slot 1
    menu->BattleHUDPanel = hud;
    Actor* player = Gunner();
    // Only a weapon added to the current slot goes into the hand, so the slot is fixed before the
    // first one is added.
    player->Inventory->CurrentSlotId = 0;

    // The arguments are the weapon id, the slot and the level.
    BaseGun* gun = player->AddOneWeapon(21, 0, 2);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->WeaponId, 21);
    EXPECT_EQ(gun->Character.Get(), player->Motor());
    EXPECT_EQ(player->Inventory->WeaponDic.at(0).Level(), 2);
    EXPECT_EQ(gun->GetNode()->Parent(), player->EPDic["Weapon_R"].Get());
    EXPECT_EQ(player->Motor()->Weapon.Gun(), gun);
    EXPECT_TRUE(Guided(GuideEvent::OnBattleGetWeapon));
    EXPECT_EQ(bar0->Motor.Get(), player->Motor());
    EXPECT_EQ(bar0->Target.Get(), gun);

    // Another slot: not taken in hand; a slot without a bar is skipped.
    BaseGun* other = player->AddOneWeapon(22, 1, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(player->Motor()->Weapon.Gun(), gun);
    EXPECT_EQ(bar0->Target.Get(), gun);

    // A replaced weapon goes back to the pool.
    engine::Node* replaced = gun->GetNode();
    player->AddOneWeapon(22, 0, 0);
    EXPECT_FALSE(GamePoolManager::Instance().IsSpawned(replaced));
}

TEST_F(ActorCombatTest, AWeaponThatDoesNotCombineGetsAFullReserveMoreAndAnUnknownOneIsRefused) {
    GunWeapon(31, 40)->DisableCombine = true;
    auto* hud = engine::Node::Create("Hud")->AddComponent<BattleHUDPanel>();
    auto* bar = engine::Node::Create("Bar")->AddComponent<AmmoBar>();
    hud->WeaponAmmoBars = {bar};
    Actor* player = Gunner();
    BaseGun* gun = player->AddOneWeapon(31, 0, 0);
    ASSERT_NE(gun, nullptr);
    // The traces of the first pick-up are wiped and the panel is attached only now, so a second
    // equipping would show as a bound bar or a new guide event.
    bar->Target.Reset();
    GuideManager::Instance().frameGuideEvents.clear();
    menu->BattleHUDPanel = hud;
    static_cast<Gun*>(gun)->BulletInventory = 5;
    // The same gun comes back with the record's reserve added: 5 + 40 = 45.
    EXPECT_EQ(player->AddOneWeapon(31, 0, 0), gun);
    EXPECT_EQ(static_cast<Gun*>(gun)->BulletInventory, 45);
    EXPECT_FALSE(bar->Target);
    EXPECT_FALSE(Guided(GuideEvent::OnBattleGetWeapon));

    engine::LogCapture capture;
    // An unknown id costs one warning that names it, and the slot keeps its gun.
    EXPECT_EQ(player->AddOneWeapon(999, 0, 0), nullptr);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains("999", engine::LogLevel::Warning));
    EXPECT_EQ(GunIn(player, 0), gun);
}

TEST_F(ActorCombatTest, ReliveRefillsTheGunsAndTheArmour) {
    GunWeapon(41, 100);
    battle.influences.EquipProperty->Armor = 20;
    Actor* player = Gunner();
    player->AddOneWeapon(41, 0, 0);
    Gun* gun = GunIn(player, 0);
    gun->BulletInventory = 10;
    gun->LoadedBullets = 0;
    // More than health and armour together, so the player dies whatever the armour absorbs.
    player->Motor()->OnHit(HitOf(500.0f));
    ASSERT_FALSE(player->IsAlive());
    player->Relive();
    EXPECT_TRUE(player->IsAlive());
    EXPECT_FLOAT_EQ(player->Health(), player->MaxHealth());
    EXPECT_FLOAT_EQ(player->CharacterHealth()->Armor, 20.0f);
    // Half of the record's 100, whatever was left at death; the magazine is filled completely.
    EXPECT_EQ(gun->BulletInventory, 50);  // half the most reserve
    EXPECT_EQ(gun->LoadedBullets, 30);
    battle.influences.BuffProperty->UnlimitedAmmo = true;
    // Called directly, with no second death: with unlimited ammunition the reserve takes the fixed
    // count instead of the half.
    gun->OnRelive();
    EXPECT_EQ(gun->BulletInventory, StaticDatas::UnlimitedAmmoCount);
}

TEST_F(ActorCombatTest, TheThrowMaximumFollowsTheExtraCapacityAndShiftsTheCount) {
    Weapon(1091)->ThrowItemMaxCount = 3;
    battle.influences.TalentProperty->StudyDoubleThrowProp = true;
    battle.influences.TalentProperty->DefaultThrowProp = 1;
    auto extra = Buff(5, BuffType::AdditionalThrowMax);
    extra->AffectValue = 2;
    Actor* player = Gunner();
    CharacterGrenade* grenades = player->GrenadeController.Get();
    grenades->cachedWepaonId = 1091;
    // The maximum that the data above already gives: 3 doubled plus the talent's 1. The buff then
    // changes it by its 2 alone.
    grenades->MaxCount = 7;
    grenades->RemainCount = 6;
    // The buff's entry and exit recompute the maximum themselves.
    Running(player, extra);
    EXPECT_EQ(grenades->MaxCount, 9);
    // The count moves by the same amount as the maximum, 6 + 2.
    EXPECT_EQ(grenades->RemainCount, 8);
    grenades->RemainCount = 1;
    // Ends the running buff, which takes its 2 back. The count would be 1 - 2 = -1 and stops at 0.
    player->ActorBuffManager->OnDestroy();
    EXPECT_EQ(grenades->MaxCount, 7);
    EXPECT_EQ(grenades->RemainCount, 0);
}

}  // namespace
}  // namespace game::test
