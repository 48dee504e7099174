/*
 * Fires guns at walls, shields and actors and compares what was hit with what the gun logged and
 * used up. A test arms a shooter, steps the world, pulls the trigger and then reads two records:
 * the hits gathered on the target and the fires, empties and ceases in the gun's log. Both records
 * accumulate, so tests that loop over cases clear them, compare against an earlier count or use a
 * new gun. Where one gun serves several cases it is Reset before each pull, so that the waiting
 * time left by one case does not hold back the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "game/combat/BulletShield.h"
#include "game/data/DataEnums.h"
#include "tests/game/combat/GunFixture.h"

namespace game::test {
namespace {

/// Yaw of a direction in degrees (0 along +z, positive toward +x).
float Yaw(glm::vec3 direction) {
    // 57.29578 turns radians into degrees. With x as the first argument, (1, 0, 1) gives 45 and
    // (0, 0, 1) gives 0.
    return std::atan2(direction.x, direction.z) * 57.29578f;
}

class GunFiringTest : public GunFixture {};

// Here loaded is the magazine before the pull and rays the number of hits expected on the wall.
struct ScatterCase {
    const char* name;
    bool consumeSingle;
    int loaded;
    int rays;
    int loadedAfter;
};

// Thirty degrees over five rays is 6 degrees a step, counted from -15 with the first step already
// taken: -15 + 6 = -9, then -3, 3, 9 and 15. A magazine that runs out cuts the fan short from the
// far end, so 3 bullets leave -9, -3 and 3.
TEST_F(GunFiringTest, FiveRaysSpreadOverThirtyDegreesAndUseOneBulletOrOneEach) {
    const ScatterCase cases[] = {
        {"one bullet a volley", true, 5, 5, 4},
        {"one bullet a ray", false, 5, 5, 0},
        {"the magazine runs out mid-volley", false, 3, 3, 0},
    };
    Rifle(31, std::function<void(Gun&)>([](Gun& gun) {
              gun.BulletsPerShot = 5;
              gun.Scattering = true;
              gun.ScatteringAngle = 30.0f;
          }));
    Actor* shooter = Armed(2);
    Gun* gun = Arm(shooter, 31);
    ASSERT_NE(gun, nullptr);
    engine::Node* wall = Wall(10.0f);
    Step();
    for (const ScatterCase& c : cases) {
        SCOPED_TRACE(c.name);
        gun->ConsumeSingleBulletPerShot = c.consumeSingle;
        gun->LoadedBullets = c.loaded;
        gun->Reset();
        Shots(wall).clear();
        Pull(gun);
        ASSERT_EQ(static_cast<int>(Shots(wall).size()), c.rays);
        const float expected[] = {-9.0f, -3.0f, 3.0f, 9.0f, 15.0f};
        // The recorded normal points back along the ray, not out of the wall's face, so its
        // negative is the direction of the shot.
        for (int i = 0; i < c.rays; ++i) EXPECT_NEAR(Yaw(-Shots(wall)[i].Normal), expected[i], 0.01f);
        EXPECT_EQ(gun->LoadedBullets, c.loadedAfter);
        // A volley is logged once, however many rays it sends.
        EXPECT_EQ(Log(gun)->fires.size(), 1u);
        Log(gun)->fires.clear();
    }
}

// At 150 volleys a second they are due at 0, 1/150 and 2/150 of a second, all inside a frame of
// 1/60. The next, at 3/150, falls outside it, so the pull gives three, each logged with its delay
// within the frame.
TEST_F(GunFiringTest, AFastGunCatchesUpVolleysWithGrowingDelaysAndARateOfZeroFiresNothing) {
    Rifle(32);
    Actor* shooter = Armed(2);
    Gun* gun = Arm(shooter, 32);
    gun->LoadedBullets = gun->MagazineSize = 100;
    Step();
    gun->Rate = 150.0f;  // 2.5 volleys a frame at 60 frames a second
    Pull(gun);
    const std::vector<float>& delays = Log(gun)->fires;
    ASSERT_EQ(delays.size(), 3u);
    for (std::size_t i = 0; i < delays.size(); ++i)
        EXPECT_NEAR(delays[i], static_cast<float>(i) / 150.0f, 1e-5f);
    EXPECT_GE(gun->FireWait(), 0.0f);

    Log(gun)->fires.clear();
    gun->Reset();
    // A rate of 0 has no interval to wait for. The gun must neither fire nor report itself empty,
    // and repeated pulls must not build up a wait.
    gun->Rate = 0.0f;
    const int loaded = gun->LoadedBullets;
    for (int i = 0; i < 5; ++i) Pull(gun);
    EXPECT_TRUE(Log(gun)->fires.empty());
    EXPECT_EQ(Log(gun)->empties, 0);
    EXPECT_EQ(gun->LoadedBullets, loaded);
    EXPECT_EQ(gun->FireWait(), 0.0f);
}

struct RateCase {
    const char* name;
    bool doubleAttack;
    int volleys;
};

// Sixty steps make one second, so the fires logged equal the rate. The buff applies to a drone's
// gun, hence the actor type, and doubles 7 to 14. One volley of tolerance covers a shot that falls
// on either edge of the second.
TEST_F(GunFiringTest, RateSevenFiresSevenVolleysASecondAndADoubledAttackRateFourteen) {
    const RateCase cases[] = {{"rate 7", false, 7}, {"attack rate factor 2", true, 14}};
    Rifle(33);
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        battle.influences.BuffProperty->DroneDoubleAttack = c.doubleAttack;
        auto record = Record();
        record->Type = ActorType::Drone;
        Actor* drone = Fighter(0, record, glm::vec3(5.0f, 0.0f, 0.0f), false, "Test/Armed");
        Gun* gun = Arm(drone, 33);
        // The magazine is far larger than the shots fired, so no reload or empty pull disturbs the
        // count.
        gun->LoadedBullets = gun->MagazineSize = 1000;
        int volleys = 0;
        for (int i = 0; i < 60; ++i) {
            Pull(gun);
            volleys += gun->HasJustFired() ? 1 : 0;
            Step();
        }
        EXPECT_NEAR(static_cast<float>(Log(gun)->fires.size()), static_cast<float>(c.volleys), 1.0f);
        EXPECT_EQ(1000 - gun->LoadedBullets, static_cast<int>(Log(gun)->fires.size()));
        (void)volleys;
    }
}

// The health column matters only to the overdraft case. The addition and the first bullet mark are
// separate results: a hit can carry the bonus without the mark.
struct BonusCase {
    const char* name;
    bool firstBullet, lastBullet, overdraft, consumeSingle;
    int loaded;
    float health;
    float addition;
    bool isFirstBullet;
};

// A full magazine of 5 earns the first bullet's 3, and a single bullet left earns the last
// bullet's 5, while 2 left earn nothing. Overdraft adds the share of health lost: at 25 of 100
// that is 0.75. When each ray takes its own bullet, the bonus still sees the full magazine but the
// hit is not marked as the first.
TEST_F(GunFiringTest, ThePlayersBulletBonusesAreReadBeforeTheBulletIsTaken) {
    const BonusCase cases[] = {
        {"first bullet, one per volley", true, false, false, true, 5, 100.0f, 3.0f, true},
        {"first bullet, one per ray", true, false, false, false, 5, 100.0f, 3.0f, false},
        {"last bullet", false, true, false, true, 1, 100.0f, 5.0f, false},
        {"not the last bullet", false, true, false, true, 2, 100.0f, 0.0f, false},
        {"overdraft at a quarter health", false, false, true, true, 2, 25.0f, 0.75f, false},
    };
    Rifle(34);
    Actor* player = Armed(0, glm::vec3(0.0f), true);
    Gun* gun = Arm(player, 34);
    ASSERT_TRUE(player->IsPlayer());
    engine::Node* wall = Wall(10.0f);
    Step();
    for (const BonusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffs are shared by the whole battle, so every case writes all three flags and none
        // carries over from the case before.
        EffectInfluenceData& buffs = *battle.influences.BuffProperty;
        buffs.FirstBullet = c.firstBullet;
        buffs.LastBullet = c.lastBullet;
        buffs.Overdraft = c.overdraft;
        gun->ConsumeSingleBulletPerShot = c.consumeSingle;
        gun->LoadedBullets = c.loaded;
        player->CharacterHealth()->Health = c.health;
        gun->Reset();
        Shots(wall).clear();
        Pull(gun);
        ASSERT_EQ(Shots(wall).size(), 1u);
        const Hit& hit = Shots(wall)[0];
        EXPECT_FLOAT_EQ(hit.AdditionFactor, c.addition);
        EXPECT_EQ(hit.IsFirstBullet, c.isFirstBullet);
        EXPECT_EQ(hit.Attacker.Get(), player->GetNode());
        EXPECT_EQ(hit.Type, HitType::Rifle);
        EXPECT_FLOAT_EQ(hit.Damage, gun->Damage);
    }
}

struct FriendCase {
    const char* name;
    bool condition;
    int side;
    bool isFriend;
};

// Only a condition naming the ally's own side holds the shot. With no condition, or one for
// another side, the ally standing in the line is simply hit.
TEST_F(GunFiringTest, AFriendInTheWayIsReportedByTheFireConditionAndHoldsTheShotBack) {
    const FriendCase cases[] = {
        {"ignoring only itself", false, 0, false},
        {"sparing the ally's side", true, Layers::SideFriend, true},
        {"sparing another side", true, Layers::SideEnemy, false},
    };
    Rifle(35);
    Actor* shooter = Armed(0);
    Gun* gun = Arm(shooter, 35);
    Actor* ally = Armed(0, glm::vec3(0.0f, 0.0f, 6.0f));
    ally->Side = Layers::SideFriend;
    Step();
    for (const FriendCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.condition)
            gun->SetFireCondition(c.side);
        else
            gun->CancelFireCondition();
        // CheckHitFriend answers from the ray prepared for this frame, so the ray is set up by
        // hand before asking. It runs 30 units forward, well past the ally at 6.
        gun->SetupRaycastThisFrame(gun->Origin(), gun->Origin() + glm::vec3(0.0f, 0.0f, 30.0f));
        EXPECT_EQ(gun->CheckHitFriend(), c.isFriend);
        gun->Reset();
        const int loaded = gun->LoadedBullets;
        const std::size_t taken = Taken(ally).size();
        Pull(gun);
        // A shot held back costs no bullet and leaves the ally's record as it was.
        EXPECT_EQ(gun->LoadedBullets, c.isFriend ? loaded : loaded - 1);
        EXPECT_EQ(Taken(ally).size(), c.isFriend ? taken : taken + 1);
    }
    // A held shot is logged as an empty pull, and just one of the three cases holds its shot.
    EXPECT_EQ(Log(gun)->empties, 1);
}

struct ShieldCase {
    const char* name;
    bool facingTheShot;
    int feature;
    bool shieldHit;
};

TEST_F(GunFiringTest, AShieldStopsShotsFromTheFrontUnlessTheWeaponPiercesIt) {
    const ShieldCase cases[] = {
        {"from the front", true, 0, true},
        {"from behind", false, 0, false},
        {"through", true, static_cast<int>(WeaponFeatureType::Through), false},
        {"through shields", true, static_cast<int>(WeaponFeatureType::ThroughShield), false},
    };
    // The weapon is kept because its FeatureMask is changed between cases, and the gun already
    // armed has to follow it.
    auto weapon = Rifle(36);
    Actor* shooter = Armed(2);
    Gun* gun = Arm(shooter, 36);
    gun->LoadedBullets = gun->MagazineSize = 100;
    engine::Node* wall = Wall(10.0f);
    engine::Node* shield = engine::Node::Create("Shield");
    shield->SetLayer(engine::LayerMask::NameToLayer("Shield"));
    shield->SetPosition(glm::vec3(0.0f, 1.0f, 5.0f));
    // The shield is a thin trigger box halfway to the wall, so the shots have to take triggers
    // into account to be stopped by it.
    auto* box = shield->AddComponent<engine::BoxCollider>();
    box->SetSize(glm::vec3(3.0f, 3.0f, 0.2f));
    box->SetIsTrigger(true);
    shield->AddComponent<BulletShield>();
    shield->AddComponent<ShotRecorder>();
    Step();
    for (const ShieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        weapon->FeatureMask = c.feature;
        // The quaternion's first number is w, so the first value is a half turn about y: the
        // shield's forward axis then points back at the shooter. The identity leaves it facing
        // along the shot, which counts as being hit from behind.
        shield->SetRotation(c.facingTheShot ? glm::quat(0.0f, 0.0f, 1.0f, 0.0f)
                                            : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        Step();
        Shots(wall).clear();
        Shots(shield).clear();
        gun->Reset();
        Pull(gun);
        // Each shot ends in exactly one place, so the wall's count is the opposite of the
        // shield's.
        EXPECT_EQ(Shots(shield).size(), c.shieldHit ? 1u : 0u);
        EXPECT_EQ(Shots(wall).size(), c.shieldHit ? 0u : 1u);
    }
}

// The blast is centred on the gun: the actor 1.5 away is inside the radius of 3, while the one 12
// straight ahead is untouched. Unlike a bullet's hit, which names the shooter's node, the blast
// names the gun's own, and it costs one bullet.
TEST_F(GunFiringTest, AnExplosiveGunBlastsAtItsOwnPlaceNamingItselfTheAttacker) {
    auto weapon = Rifle(37, std::function<void(Gun&)>([](Gun& gun) { gun.Type = WeaponType::Explosive; }));
    weapon->ExplodeRadius = 3.0f;
    Actor* shooter = Armed(0);
    Gun* gun = Arm(shooter, 37);
    Actor* near = Armed(2, glm::vec3(1.5f, 0.0f, 0.0f));
    Actor* far = Armed(2, glm::vec3(0.0f, 0.0f, 12.0f));
    Step();
    Pull(gun);
    ASSERT_EQ(Taken(near).size(), 1u);
    EXPECT_EQ(Taken(near)[0].Attacker.Get(), gun->GetNode());
    EXPECT_TRUE(Taken(far).empty());
    EXPECT_EQ(gun->LoadedBullets, gun->MagazineSize - 1);
}

TEST_F(GunFiringTest, ASuspendedWorldFiresNothingAndBuildsNoBacklog) {
    Rifle(38);
    Actor* shooter = Armed(2);
    Gun* gun = Arm(shooter, 38);
    gun->GetNode()->SetActive(true);  // its own late update runs it
    gun->Allow(true);
    gun->FireWhenReady();
    world->IsSuspended = true;
    // The trigger stays held through 30 suspended frames. If waiting time built up meanwhile, the
    // first frame after the pause would fire several volleys at once instead of one.
    Step(30);
    EXPECT_TRUE(Log(gun)->fires.empty());
    EXPECT_EQ(gun->FireWait(), 0.0f);
    world->IsSuspended = false;
    Step();
    EXPECT_EQ(Log(gun)->fires.size(), 1u);
    EXPECT_EQ(gun->LoadedBullets, gun->MagazineSize - 1);
}

TEST_F(GunFiringTest, EveryPlayerVolleyRaisesDoFireAndAStreakEndsWithACeaseFire) {
    Rifle(39);
    Actor* player = Armed(0, glm::vec3(0.0f), true);
    Gun* gun = Arm(player, 39);
    gun->LoadedBullets = gun->MagazineSize = 100;
    // The counter is attached before the pull so that it sees the first volley.
    int* doFire = Count(Texts::EventDoFire);
    Step();
    gun->Rate = 150.0f;
    Pull(gun);
    EXPECT_EQ(*doFire, 3);  // once per volley, several in a catch-up frame
    // The trigger is not pulled again, so the gun has a second of updates in which to end the
    // streak. It must report the end once, not on every idle frame.
    for (int i = 0; i < 60; ++i) {
        Step();
        gun->UpdateManually();
    }
    EXPECT_EQ(Log(gun)->ceases, 1);
}

}  // namespace
}  // namespace game::test
