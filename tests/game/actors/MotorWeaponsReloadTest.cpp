/*
 * Tests how a motor swaps, fires and reloads its weapons, checked through its events, its state
 * and the counters of its guns. A gunner holds a rifle from slot 1 and carries a pistol in slot 0;
 * the first Step(2) settles this, and the reload tests then set the rifle's loaded bullets by
 * hand. Ordinary reloads run through animator states, so the tests step frames until the motor
 * reports an end. The expected numbers rest on magazines of 5 and a rifle reserve of 20.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/data/EffectInfluenceData.h"
#include "game/data/StaticDatas.h"
#include "tests/game/actors/MotorWeaponsFixture.h"

namespace game::test {
namespace {

using MotorWeaponsReloadTest = MotorWeaponsFixture;

class MotorWeaponsSteps : public MotorWeaponsFixture {
protected:
    // Calls the condition before each frame and once after the last, up to 241 times for the
    // default 240 frames. The swap test relies on the early first call, as its condition also
    // records the states it sees.
    bool StepUntil(const std::function<bool()>& done, int frames = 240) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
};

using MotorWeaponsCycleTest = MotorWeaponsSteps;

TEST_F(MotorWeaponsCycleTest, TakingAnotherSlotSwapsThroughTheEquipCycleAndTheSameSlotDoesNothing) {
    CharacterMotor* motor = SpawnGunner();
    CountingGun* rifle = GunOf(motor, "Rifle");
    CountingGun* pistol = GunOf(motor, "Pistol");
    pistol->LoadedBullets = 0;
    int started = 0, changed = 0;
    motor->WeaponChangeStarted.Add([&] { ++started; });
    motor->WeaponChanged.Add([&] { ++changed; });
    Step(2);
    ASSERT_EQ(motor->GetWeaponEquipState(), WeaponEquipState::Equipped);
    EXPECT_EQ(rifle->loadBuffs, 1);  // taken in hand at Init

    // The slot of the weapon already wanted: nothing.
    motor->InputTakeWeapon(1);
    Step(30);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(motor->GetWeaponEquipState(), WeaponEquipState::Equipped);

    // Another slot: put away, taken out, equipped, each step by the animation's callbacks.
    motor->InputTakeWeapon(0);
    std::vector<WeaponEquipState> states;
    // The condition records each change of state, beginning with Equipped before the first frame.
    // Equipped alone cannot end the wait, since the rifle is Equipped at that moment too; the item
    // in the right hand must be the pistol.
    ASSERT_TRUE(StepUntil([&] {
        if (states.empty() || states.back() != motor->GetWeaponEquipState())
            states.push_back(motor->GetWeaponEquipState());
        return motor->GetWeaponEquipState() == WeaponEquipState::Equipped &&
               motor->EquippedWeapon().RightItem.Get() == pistol->GetNode();
    }));
    EXPECT_EQ(states,
              (std::vector<WeaponEquipState>{WeaponEquipState::Equipped, WeaponEquipState::Unequipping,
                                             WeaponEquipState::Unequipped, WeaponEquipState::Equipping,
                                             WeaponEquipState::Equipped}));
    EXPECT_EQ(started, 2);  // the put-away and the take-out
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(rifle->GetNode()->ActiveSelf());
    EXPECT_TRUE(pistol->GetNode()->ActiveSelf());
    EXPECT_EQ(pistol->loadBuffs, 1);
    EXPECT_EQ(rifle->loadBuffs, 1);
    // The pistol came out empty: its grab started a reload, which ends.
    EXPECT_EQ(pistol->magazineStarts, 1);
    ASSERT_TRUE(StepUntil([&] { return !motor->IsReloading(); }));
    EXPECT_EQ(pistol->LoadedBullets, 5);
}

TEST_F(MotorWeaponsReloadTest, AMagazineLoadsAtItsStatesEndAndNothingWhenTheStateIsCutShort) {
    CharacterMotor* motor = SpawnGunner();
    CountingGun* rifle = GunOf(motor, "Rifle");
    int reloads = 0, full = 0;
    motor->ReloadStarted.Add([&] { ++reloads; });
    motor->FullyLoaded.Add([&] { ++full; });
    Step(2);

    rifle->LoadedBullets = 1;
    motor->InputReload();
    EXPECT_TRUE(motor->IsLoadingMagazine());
    EXPECT_EQ(reloads, 1);
    int frames = 0;
    // The count rises just while the load goes on, because the && skips the increment once it has
    // ended, so it holds the number of steps taken. The limit of 120 keeps a load that never ends
    // from hanging the test.
    while (motor->IsLoadingMagazine() && frames++ < 120) {
        EXPECT_EQ(rifle->LoadedBullets, 1);
        Step();
    }
    // From 1 to the full 5 takes 4 bullets, so the reserve goes from 20 to 16.
    EXPECT_EQ(rifle->LoadedBullets, 5);
    EXPECT_EQ(rifle->BulletInventory, 16);
    EXPECT_EQ(full, 1);
    EXPECT_FLOAT_EQ(motor->GetReloadEndTime(), 0.5f);
    // 0.5 of a 0.5 s state (and the blend into it).
    EXPECT_NEAR(frames, 16, 2);

    // A full magazine cannot load: nothing starts.
    motor->InputReload();
    EXPECT_FALSE(motor->IsReloading());

    // A swap of weapon cuts the load short: the magazine stays as it was.
    Step(30);  // the magazine state plays out
    rifle->LoadedBullets = 1;
    motor->InputReload();
    Step(3);
    CharacterInventory* inventory = motor->Actor()->Inventory.Get();
    motor->SetEquipWeapon(inventory->WeaponDic.at(0));
    Step(5);
    EXPECT_FALSE(motor->IsLoadingMagazine());
    EXPECT_EQ(rifle->LoadedBullets, 1);
    EXPECT_EQ(full, 1);
}

struct BulletCase {
    const char* name;
    bool pumpAfterBulletLoad;
    bool pumpAfterFinalLoad;
    int loaded;
    int bullets;
    int pumps;
};

class MotorWeaponsBulletTest : public MotorWeaponsSteps, public ::testing::WithParamInterface<BulletCase> {};

// Bullet by bullet the state plays again for each bullet; a pump follows each bullet or the last one as
// the gun asks.
TEST_P(MotorWeaponsBulletTest, BulletsLoadOneByOneWithTheirPumps) {
    const BulletCase& c = GetParam();
    CharacterMotor* motor = SpawnGunner();
    CountingGun* rifle = GunOf(motor, "Rifle");
    rifle->ReloadWithMagazines = false;
    rifle->PumpAfterBulletLoad = c.pumpAfterBulletLoad;
    rifle->PumpAfterFinalLoad = c.pumpAfterFinalLoad;
    int bullets = 0, pumped = 0, full = 0;
    motor->BulletLoaded.Add([&] { ++bullets; });
    motor->Pumped.Add([&] { ++pumped; });
    motor->FullyLoaded.Add([&] { ++full; });
    Step(2);

    rifle->LoadedBullets = c.loaded;
    motor->InputReload();
    EXPECT_TRUE(motor->IsReloading());
    // IsReloading must stay true through the last pump, because the counts are read as soon as it
    // turns false.
    ASSERT_TRUE(StepUntil([&] { return !motor->IsReloading(); }));
    EXPECT_EQ(rifle->LoadedBullets, 5);
    // Starting at 2, three bullets are loaded and 17 remain; starting at 3, two are loaded and 18
    // remain.
    EXPECT_EQ(rifle->BulletInventory, 20 - (5 - c.loaded));
    EXPECT_EQ(bullets, c.bullets);
    EXPECT_EQ(rifle->bulletStarts, c.bullets);
    EXPECT_EQ(pumped, c.pumps);
    EXPECT_EQ(rifle->pumps, c.pumps);
    EXPECT_EQ(full, 1);
}

// With both flags a pump follows bullets 4 and 5, giving 2. With the first flag alone bullet 5
// gets none, giving 1; with the second alone bullet 5 gets the one pump, after bullets 3 and 4
// went in without.
INSTANTIATE_TEST_SUITE_P(Cases, MotorWeaponsBulletTest,
                         ::testing::Values(BulletCase{"NoPump", false, false, 2, 3, 0},
                                           BulletCase{"PumpAfterTheLast", false, true, 2, 3, 1},
                                           BulletCase{"PumpAfterEachButTheLast", true, false, 3, 2, 1},
                                           BulletCase{"PumpAfterEach", true, true, 3, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotorWeaponsReloadTest, APumpAfterEachShotHoldsTheNextShotUntilItEnds) {
    CharacterMotor* motor = SpawnGunner();
    CountingGun* rifle = GunOf(motor, "Rifle");
    rifle->PumpAfterFire = true;
    int pumped = 0;
    motor->Pumped.Add([&] { ++pumped; });
    Step(2);
    int shots = 0;
    for (int i = 0; i < 120; ++i) {
        motor->InputFire();
        Step();
        if (motor->FiredCount != shots) {
            shots = motor->FiredCount;
            // When shot 3 is first seen, exactly 2 pumps must have been counted: one fewer and the
            // shot came too early, one more and a pump ran without a shot.
            EXPECT_EQ(pumped, shots - 1) << "shot " << shots << " before the pump of the one before";
        }
    }
    // The first shot compares 0 with 0 and proves nothing about the hold, so at least a second one
    // is needed.
    EXPECT_GE(shots, 2);
    EXPECT_LT(shots, 8);  // 14 in two seconds without the pumps
}

struct SwitchCase {
    const char* name;
    bool player;
    int pistolLoaded;
    bool switches;
};

class MotorWeaponsSwitchTest : public MotorWeaponsSteps, public ::testing::WithParamInterface<SwitchCase> {};

// An empty gun that cannot reload: the player takes the first other gun with loaded bullets; an AI
// character keeps its gun.
TEST_P(MotorWeaponsSwitchTest, TheEmptyGunOfThePlayerSwitchesToALoadedOne) {
    const SwitchCase& c = GetParam();
    CharacterMotor* motor = SpawnGunner(c.player);
    CountingGun* rifle = GunOf(motor, "Rifle");
    GunOf(motor, "Pistol")->LoadedBullets = c.pistolLoaded;
    Step(2);
    // Emptied once the rifle is in hand, since a gun taken in hand empty can start a reload by
    // itself. With the reserve at 0 as well, InputReload has nothing to load.
    rifle->LoadedBullets = 0;
    rifle->BulletInventory = 0;
    motor->InputReload();
    CharacterInventory* inventory = motor->Actor()->Inventory.Get();
    // Read before any step: the slot and the wanted weapon change within InputReload, while
    // EquippedWeapon follows through the equip cycle, given 60 frames here.
    EXPECT_EQ(inventory->CurrentSlotId, c.switches ? 0 : 1);
    EXPECT_EQ(motor->Weapon.RightItem.Get() == inventory->WeaponDic.at(0).RightItem.Get(), c.switches);
    EXPECT_FALSE(motor->IsReloading());
    Step(60);
    EXPECT_EQ(motor->EquippedWeapon().RightItem.Get() == inventory->WeaponDic.at(0).RightItem.Get(),
              c.switches);
}

INSTANTIATE_TEST_SUITE_P(Cases, MotorWeaponsSwitchTest,
                         ::testing::Values(SwitchCase{"Player", true, 5, true},
                                           SwitchCase{"AI", false, 5, false},
                                           SwitchCase{"PlayerWithNoLoadedGun", true, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct InstantCase {
    const char* name;
    bool player;
    float health;
    float lost;
};

class MotorWeaponsInstantTest : public MotorWeaponsSteps, public ::testing::WithParamInterface<InstantCase> {
protected:
    // The factor is a static shared by the whole test program, so the value saved at the fixture's
    // construction is put back even when an assertion ended the test early.
    void TearDown() override {
        StaticDatas::InstantReloadingHPLostFactor = savedFactor;
        MotorWeaponsSteps::TearDown();
    }
    float savedFactor = StaticDatas::InstantReloadingHPLostFactor;
};

// The instant-reload battle buff fills the player's magazine at once for a share of its health (nothing
// below one point); others reload as ever.
TEST_P(MotorWeaponsInstantTest, TheInstantReloadFillsThePlayersMagazineForItsHealth) {
    const InstantCase& c = GetParam();
    StaticDatas::InstantReloadingHPLostFactor = 0.05f;
    battle.influences.BuffProperty->InstantReloading = true;
    CharacterMotor* motor = SpawnGunner(c.player);
    CountingGun* rifle = GunOf(motor, "Rifle");
    CharacterHealth* health = motor->Actor()->CharacterHealth();
    health->MaxHealth = 100.0f;
    health->Health = c.health;
    Step(2);
    rifle->LoadedBullets = 1;
    motor->InputReload();
    // No step in between: the player's magazine is full when InputReload returns, while the enemy
    // has just begun its load with 1 bullet.
    EXPECT_EQ(motor->IsLoadingMagazine(), !c.player);
    EXPECT_EQ(rifle->LoadedBullets, c.player ? 5 : 1);
    EXPECT_FLOAT_EQ(health->Health, c.health - c.lost);
}

// The share is of current health and costs whole points: 5% of 90 is 4.5, which takes 4, and 5% of
// 10 is 0.5, which takes none. A share of MaxHealth would cost 5 in both.
INSTANTIATE_TEST_SUITE_P(Cases, MotorWeaponsInstantTest,
                         ::testing::Values(InstantCase{"Player90", true, 90.0f, 4.0f},
                                           InstantCase{"Player10", true, 10.0f, 0.0f},
                                           InstantCase{"Enemy", false, 90.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotorWeaponsReloadTest, AnEnemysReloadDuringThePlayersLeavesThePlayersRingAlone) {
    // The enemy's magazine state ends later, so a shared end time would show.
    RegisterGunner("Test/SlowGunner",
                   Controller(WeaponsController(GunLayerTimes{0.9f, 0.8f, 0.8f}), "Test/Slow"));
    CharacterMotor* player = SpawnGunner(true);
    CharacterMotor* enemy = SpawnGunner(false, glm::vec3(5.0f, 0.0f, 0.0f), "Test/SlowGunner");
    EventToken token;
    int started = 0;
    EventDispatcher::AddEventListener(Texts::EventStartReloadBulllet, token, [&] { ++started; });
    Step(2);

    GunOf(player, "Rifle")->LoadedBullets = 1;
    player->InputReload();
    // The enemy starts 4 frames behind, so its reload time stays below the player's; reading the
    // enemy's time for the player's would fail the comparison below.
    Step(4);
    GunOf(enemy, "Rifle")->LoadedBullets = 1;
    enemy->InputReload();
    float last = player->GetReloadTime();
    while (player->IsLoadingMagazine()) {
        Step();
        if (!player->IsLoadingMagazine()) break;
        EXPECT_GT(player->GetReloadTime(), last);
        EXPECT_FLOAT_EQ(player->GetReloadEndTime(), 0.5f);
        EXPECT_GT(player->GetReloadTime(), enemy->GetReloadTime());
        last = player->GetReloadTime();
    }
    // The enemy started later and ends at 0.9 instead of 0.5, so it must still be loading when the
    // player is done.
    EXPECT_TRUE(enemy->IsLoadingMagazine());
    EXPECT_FLOAT_EQ(enemy->GetReloadEndTime(), 0.9f);
    EXPECT_EQ(started, 1);  // the player's reload only
}

struct EndCase {
    const char* name;
    float end;
};

class MotorWeaponsBadEndTest : public MotorWeaponsSteps, public ::testing::WithParamInterface<EndCase> {};

// A reload state ending outside (0, 1] is reported naming the controller and the state, and its load ends
// with the state.
TEST_P(MotorWeaponsBadEndTest, AReloadStateWhoseEndIsOutsideTheStateIsReportedAndEndsAtOne) {
    const EndCase& c = GetParam();
    // Opened before the controller is built, so a report made at the building, the spawn or the
    // first frames is caught.
    engine::LogCapture log;
    const std::string path = std::string("Test/BadEnd") + c.name;
    RegisterGunner("Test/BadGunner", Controller(WeaponsController(GunLayerTimes{c.end, 0.8f, 0.8f}), path));
    CharacterMotor* motor = SpawnGunner(false, glm::vec3(0.0f), "Test/BadGunner");
    Step(2);
    EXPECT_TRUE(
        log.Contains("Animator controller '" + path + "', state 'Gun.Load Magazine': the reload End"));

    // The bad end is already replaced by 1 before any reload starts, and it stays so after the
    // load.
    EXPECT_FLOAT_EQ(motor->GetReloadEndTime(), 1.0f);
    GunOf(motor, "Rifle")->LoadedBullets = 1;
    motor->InputReload();
    ASSERT_TRUE(StepUntil([&] { return !motor->IsLoadingMagazine(); }));
    EXPECT_EQ(GunOf(motor, "Rifle")->LoadedBullets, 5);
    EXPECT_FLOAT_EQ(motor->GetReloadEndTime(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, MotorWeaponsBadEndTest,
                         ::testing::Values(EndCase{"Zero", 0.0f}, EndCase{"Negative", -0.5f},
                                           EndCase{"PastTheState", 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
