/*
 * Drives a spawned gunner through the motor's input calls and checks what its weapon does in
 * return: shots, automatic reloads, permission to fire, recoil, refused rolls and the animator's
 * choice of body. Each test states a wish, steps the frames it needs and then reads the motor's
 * counters together with those of the fixture's counting gun. Wishes are taken up by a step, so
 * most checks come after one, while recoil limits, the custom ray and a roll can be read straight
 * after the call. The parameterised tests change the weapon's type or parts and compare the result
 * with a table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/actors/CharacterMotor.h"
#include "game/combat/BaseMelee.h"
#include "game/combat/Melee.h"
#include "game/combat/Gun.h"
#include "game/combat/Melee.h"
#include "tests/game/actors/MotorWeaponsFixture.h"

namespace game::test {
namespace {

using MotorWeaponsFireTest = MotorWeaponsFixture;

TEST_F(MotorWeaponsFireTest, OneFireWishFiresAtMostOnceAndHoldingFireKeepsTheRate) {
    CharacterMotor* motor = SpawnGunner();
    CountingGun* rifle = GunOf(motor, "Rifle");
    rifle->Rate = 6.0f;
    // With no reserve nothing can refill the magazine, and 100 rounds outlast the whole test, so
    // each missing bullet stands for a shot.
    rifle->BulletInventory = 0;
    rifle->LoadedBullets = rifle->MagazineSize = 100;
    Step(2);

    // The 60 frames after this single wish would leave room for about six shots at this rate, so a
    // count of 1 shows that the wish isn't kept.
    motor->InputFire();
    Step(60);
    EXPECT_EQ(motor->FiredCount, 1);
    EXPECT_EQ(rifle->LoadedBullets, 99);

    // Repeated every frame for a second, fire follows the gun's rate.
    Frames(60, [&] { motor->InputFire(); });
    // Six shots a second over 60 frames give 6, with one either way for where the frames fall
    // against the rate; the leading 1 is the shot from the single wish above.
    EXPECT_GE(motor->FiredCount, 1 + 5);
    EXPECT_LE(motor->FiredCount, 1 + 7);
    EXPECT_EQ(rifle->LoadedBullets, 100 - motor->FiredCount);
}

TEST_F(MotorWeaponsFireTest, AStreakTellsTheListenersAndAnEmptyAutoReloadingGunReloads) {
    CharacterMotor* motor = SpawnGunner();
    CountingGun* rifle = GunOf(motor, "Rifle");
    rifle->AutoReload = true;
    // Two of five rounds, so the second shot empties the gun while its reserve of 20 is still
    // untouched.
    rifle->LoadedBullets = 2;
    int started = 0, stopped = 0;
    motor->FireStarted.Add([&] { ++started; });
    motor->FireStopped.Add([&] { ++stopped; });
    Step(2);

    // Held fire empties the magazine; the empty gun then reloads by its magazine (the one reload asked
    // for), and the streak ends a fire duration after its last shot.
    int frames = 0;
    // The frame limit makes a motor that never reloads fail at the assertion below instead of
    // looping for ever. The wishes stop as soon as the load begins.
    while (!motor->IsLoadingMagazine() && frames++ < 120) {
        motor->InputFire();
        Step();
    }
    ASSERT_TRUE(motor->IsLoadingMagazine());
    EXPECT_EQ(motor->FiredCount, 2);
    EXPECT_EQ(started, 2);  // a gun that shoots once a volley starts a streak each volley
    EXPECT_EQ(rifle->magazineStarts, 1);
    // A second outlasts the 0.5 s magazine state as well as the end of the streak. The two starts
    // share one stop.
    Step(60);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(motor->IsFiring);
    EXPECT_FALSE(motor->IsReloading());
    EXPECT_EQ(rifle->magazineStarts, 1);
    // The reload moves a full magazine out of the reserve: 0 + 5 loaded, 20 - 5 = 15 left.
    EXPECT_EQ(rifle->LoadedBullets, 5);
    EXPECT_EQ(rifle->BulletInventory, 15);
}

// The aim target is a world position, and the gunner spawns at the origin facing +Z. When aimNode
// is false the gun loses its reference to its muzzle node.
struct PermissionCase {
    const char* name;
    glm::vec3 aimTarget;
    bool aimNode;
    WeaponType type;
    bool allowed;
};

class MotorWeaponsPermissionTest : public MotorWeaponsFixture,
                                   public ::testing::WithParamInterface<PermissionCase> {};

// A gun may fire only when its muzzle faces within 60 degrees of the aim; a gun without a muzzle node
// only when it is explosive.
TEST_P(MotorWeaponsPermissionTest, AGunMayFireWhenItsMuzzleFacesTheAim) {
    const PermissionCase& c = GetParam();
    CharacterMotor* motor = SpawnGunner();
    CountingGun* rifle = GunOf(motor, "Rifle");
    rifle->Type = c.type;
    if (!c.aimNode) rifle->Aim.Reset();
    motor->SetAimTarget(c.aimTarget);
    // The target has to pass through some frames before the gun's permission is read.
    Step(3);
    EXPECT_EQ(rifle->IsAllowed(), c.allowed);
    motor->InputFire();
    Step(2);
    // The permission must also govern the real shot: the same wish fires once or not at all.
    EXPECT_EQ(motor->FiredCount, c.allowed ? 1 : 0);
}

// The muzzle starts at (0.2, 1.4, 0.8), level with the targets, so only the horizontal angle
// counts. FortyFiveDegrees lies 9.8 aside and 9.7 ahead, about 45 degrees and within the limit;
// Aside lies 19.8 aside and 0.3 back, about 91 degrees and beyond it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MotorWeaponsPermissionTest,
    ::testing::Values(PermissionCase{"Ahead", {0.0f, 1.4f, 20.0f}, true, WeaponType::Rifle, true},
                      PermissionCase{"FortyFiveDegrees", {10.0f, 1.4f, 10.5f}, true, WeaponType::Rifle, true},
                      PermissionCase{"Aside", {20.0f, 1.4f, 0.5f}, true, WeaponType::Rifle, false},
                      PermissionCase{"Behind", {0.0f, 1.4f, -20.0f}, true, WeaponType::Rifle, false},
                      PermissionCase{"NoMuzzle", {0.0f, 1.4f, 20.0f}, false, WeaponType::Rifle, false},
                      PermissionCase{
                          "NoMuzzleExplosive", {0.0f, 1.4f, 20.0f}, false, WeaponType::Explosive, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotorWeaponsFireTest, AFireConditionAndARandomTargetReachTheGun) {
    CharacterMotor* motor = SpawnGunner();
    CountingGun* rifle = GunOf(motor, "Rifle");
    Step(2);
    motor->InputFireOnCondition(3);
    Step();
    EXPECT_TRUE(rifle->HasFireCondition());
    EXPECT_EQ(rifle->FireConditionSide(), 3);
    // A plain fire wish drops the condition left by the earlier conditional one.
    motor->InputFire();
    Step();
    EXPECT_FALSE(rifle->HasFireCondition());

    // The custom ray lasts for this frame's shots: from the gun's muzzle to within the factor of the target.
    const glm::vec3 target(4.0f, 1.0f, 12.0f);
    // The ray is set at once, so it is checked before any step: the next step clears it, and the
    // origin can be compared exactly while the gun hasn't moved.
    motor->SetGunTargetRandomPos(target, 0.5f);
    EXPECT_TRUE(rifle->HasRaycastSetup());
    EXPECT_EQ(rifle->RaycastOrigin(), rifle->Origin());
    EXPECT_LE(glm::distance(rifle->RaycastTarget(), target), 0.5f + 1e-4f);
    Step();
    EXPECT_FALSE(rifle->HasRaycastSetup());
}

TEST_F(MotorWeaponsFireTest, RecoilIsHeldTo30DegreesAndRecoversByTheGunsRate) {
    CharacterMotor* motor = SpawnGunner();
    CountingGun* rifle = GunOf(motor, "Rifle");
    rifle->Recoil.RecoveryRate = 0.5f;
    Step(2);
    motor->InputRecoil(50.0f, -50.0f);
    EXPECT_FLOAT_EQ(motor->VerticalRecoil(), 30.0f);
    EXPECT_FLOAT_EQ(motor->HorizontalRecoil(), -30.0f);
    Step();
    // 0.5 x 17 degrees a second over one frame.
    EXPECT_NEAR(motor->VerticalRecoil(), 30.0f - 0.5f * 17.0f / 60.0f, 1e-3f);
    // Recovery runs toward zero from either side, so the negative angle grows: -30 + 0.142 is
    // about -29.858.
    EXPECT_NEAR(motor->HorizontalRecoil(), -30.0f + 0.5f * 17.0f / 60.0f, 1e-3f);
}

TEST_F(MotorWeaponsFireTest, AHeavyWeaponInHandRefusesARoll) {
    CharacterMotor* motor = SpawnGunner();
    Step(2);
    CharacterInventory* inventory = motor->Actor()->Inventory.Get();
    // This is a copy, so the changed flag has to be written back to the slot, and before the
    // weapon is taken, for the weapon in hand to carry it.
    WeaponDescription heavy = inventory->WeaponDic.at(0);
    heavy.IsHeavy = true;
    inventory->WeaponDic.at(0) = heavy;
    motor->InputTakeWeapon(0);
    // Long enough for the 0.2 s unequip and the 0.2 s equip; the assertion that follows makes sure
    // the change is complete before the roll is tried.
    Step(60);
    ASSERT_TRUE(motor->EquippedWeapon().IsHeavy);
    motor->InputRoll(90.0f);
    EXPECT_FALSE(motor->IsRolling());

    // The same roll succeeds with the light rifle, which shows that the weight was what refused
    // it.
    motor->InputTakeWeapon(1);
    Step(60);
    ASSERT_FALSE(motor->EquippedWeapon().IsHeavy);
    motor->InputRoll(90.0f);
    EXPECT_TRUE(motor->IsRolling());
}

// Body and variant are the expected values of the animator's "Body" and "GunVariant" parameters.
struct BodyCase {
    const char* name;
    WeaponType type;
    bool shield;
    int body;
    int variant;
    bool melee = false;  // the weapon is a melee weapon of that kind instead of a gun
};

class MotorWeaponsBodyTest : public MotorWeaponsFixture, public ::testing::WithParamInterface<BodyCase> {};

// The upper-body set and its variant the animation plays for the weapon in hand, a gun or (with no gun)
// a melee weapon, with and without the weapon's shield.
TEST_P(MotorWeaponsBodyTest, TheWeaponInHandChoosesTheBodyAndItsVariant) {
    const BodyCase& c = GetParam();
    // The callback runs after the fixture has put the rifle in the motor's weapon, so a melee item
    // set here replaces it. The spawn then copies that weapon, shield included, into slot 1.
    RegisterGunner("Test/ShieldGunner", weaponsController, [&c](engine::Node& root) {
        auto* motor = root.GetComponent<CharacterMotor>();
        root.Find("Rifle")->GetComponent<CountingGun>()->Type = c.type;
        if (c.melee) {
            engine::Node* melee = engine::Node::Create("Melee", &root);
            melee->AddComponent<Melee>()->Type = c.type;
            motor->Weapon.RightItem = melee;
        }
        if (c.shield) motor->Weapon.Shield = engine::Node::Create("Shield", &root);
    });
    CharacterMotor* motor = SpawnGunner(false, glm::vec3(0.0f), "Test/ShieldGunner");
    Step(90);
    EXPECT_EQ(motor->Animator()->GetInteger("Body"), c.body);
    // Variants are whole numbers, so the tolerance can't confuse two neighbours.
    EXPECT_NEAR(motor->Animator()->GetFloat("GunVariant"), static_cast<float>(c.variant), 0.05f);

    // While a grenade is in the hands the body is the empty one.
    motor->InputTakeGrenade();
    // The weapon itself isn't changed here; the grenade alone overrides the body chosen above.
    Step(2);
    EXPECT_EQ(motor->Animator()->GetInteger("Body"), 0);
}

// A shield moves pistols, rifles and shotguns to body 3, where the rifle takes variant 6 and the
// others 1, while launchers, explosives and the machete keep their own body. A melee weapon of a
// gun's type matches that gun, but Fist differs: 0 as a gun, 4 as a melee weapon.
INSTANTIATE_TEST_SUITE_P(Cases, MotorWeaponsBodyTest,
                         ::testing::Values(BodyCase{"Pistol", WeaponType::Pistol, false, 1, 0},
                                           BodyCase{"PistolShield", WeaponType::Pistol, true, 3, 1},
                                           BodyCase{"Rifle", WeaponType::Rifle, false, 2, 0},
                                           BodyCase{"RifleShield", WeaponType::Rifle, true, 3, 6},
                                           BodyCase{"Shotgun", WeaponType::Shotgun, false, 2, 2},
                                           BodyCase{"ShotgunShield", WeaponType::Shotgun, true, 3, 1},
                                           BodyCase{"SniperShield", WeaponType::Sniper, true, 3, 1},
                                           BodyCase{"Launcher", WeaponType::Launcher, true, 6, 3},
                                           BodyCase{"Minigun", WeaponType::Minigun, false, 7, 4},
                                           BodyCase{"Explosive", WeaponType::Explosive, true, 1, 0},
                                           BodyCase{"Fist", WeaponType::Fist, false, 0, 0},
                                           BodyCase{"MeleePistol", WeaponType::Pistol, false, 1, 0, true},
                                           BodyCase{"MeleeRifle", WeaponType::Rifle, false, 2, 0, true},
                                           BodyCase{"MeleeSniperShield", WeaponType::Sniper, true, 3, 1,
                                                    true},
                                           BodyCase{"MeleeShotgun", WeaponType::Shotgun, false, 2, 2, true},
                                           BodyCase{"MeleeLauncher", WeaponType::Launcher, false, 6, 3, true},
                                           BodyCase{"MeleeFist", WeaponType::Fist, false, 4, 0, true},
                                           BodyCase{"MeleeMachete", WeaponType::Machete, true, 5, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
