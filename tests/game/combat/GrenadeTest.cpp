// Thrown grenades: the path step and the launch velocity, activation and fuse, the mid-air trigger,
// the blast and its hits, the smoke and toxic variants with their stacking modifiers.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "engine/core/Mathf.h"
#include "game/ai/AISight.h"
#include "game/ai/GeneratedAlert.h"
#include "game/combat/AIListener.h"
#include "game/combat/Alert.h"
#include "game/combat/CharacterOutline.h"
#include "game/combat/DamageBuff.h"
#include "game/combat/GrenadePath.h"
#include "game/combat/IAlertListener.h"
#include "game/combat/SmokeGrenade.h"
#include "game/combat/ToxicGrenade.h"
#include "game/combat/VisionBuff.h"
#include "tests/game/combat/HeardAlerts.h"
#include "tests/game/combat/ThrowFixture.h"

namespace game::test {
namespace {

class GrenadeTest : public ThrowFixture {
protected:
    /// A grenade activated by the attacker, lying at the position (not flying).
    template <typename T = Grenade>
    T* Armed(Actor* attacker, glm::vec3 at) {
        T* grenade = LooseGrenade<T>(at);
        Step();  // its start looks the record up
        grenade->Activate(0.0f, attacker);
        return grenade;
    }
};

TEST_F(GrenadeTest, AStepIntoAWallStopsShortOfItAndBouncesBackWithItsShare) {
    Box("Wall", glm::vec3(0.0f, 5.0f, 5.0f), glm::vec3(10.0f, 10.0f, 1.0f));
    Step();
    glm::vec3 position(0.0f, 2.0f, 0.0f);
    glm::vec3 velocity(0.0f, 0.0f, 10.0f);
    GrenadePath::Step(1.0f, 10.0f, 0.3f, position, velocity);
    EXPECT_NEAR(position.z, 4.5f - 0.05f, 1e-4f);
    EXPECT_NEAR(velocity.z, -3.0f, 1e-4f);
    EXPECT_NEAR(velocity.y, -10.0f, 1e-4f);  // gravity after the bounce

    glm::vec3 free(20.0f, 2.0f, 0.0f), v(0.0f, 0.0f, 1.0f);
    GrenadePath::Step(0.5f, 10.0f, 0.3f, free, v);
    EXPECT_NEAR(free.z, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, -5.0f, 1e-5f);
}

// A grenade that comes to rest on the ground bounces ever smaller but never drops through it, however
// close to the floor its small bounces bring it.
TEST_F(GrenadeTest, AGrenadeSettlingOnTheGroundStaysOnIt) {
    Step();
    for (glm::vec3 velocity :
         {glm::vec3(0.0f, -3.0f, 2.0f), glm::vec3(0.0f, -1.0f, 0.0f), glm::vec3(4.0f, -0.5f, 0.0f)}) {
        SCOPED_TRACE(velocity.x + velocity.y + velocity.z);
        glm::vec3 position(20.0f, 0.3f, 20.0f);
        float lowest = position.y;
        for (int i = 0; i < 300; ++i) {
            GrenadePath::Step(1.0f / 60.0f, 12.5f, 0.3f, position, velocity);
            lowest = std::min(lowest, position.y);
        }
        EXPECT_GT(lowest, -0.01f) << "never through the floor";
        EXPECT_LT(position.y, 0.1f) << "it has come to rest";
    }
}

/// Height of a throw from the origin at horizontal distance x.
float HeightAt(glm::vec3 velocity, float gravity, float x) {
    const float horizontal = std::hypot(velocity.x, velocity.z);
    const float t = x / horizontal;
    return velocity.y * t - 0.5f * gravity * t * t;
}

float DegreesOf(glm::vec3 velocity) {
    return std::atan2(velocity.y, std::hypot(velocity.x, velocity.z)) * engine::Mathf::Rad2Deg;
}

struct VelocityCase {
    const char* name;
    glm::vec3 target;
    float maxVelocity;
    float gravity;
    float degrees;  // expected launch angle; NaN: not checked
    bool reaches;   // the throw passes through the target
};

class GrenadeVelocityTest : public ::testing::TestWithParam<VelocityCase> {};

TEST_P(GrenadeVelocityTest, TheLaunchIsFiniteAndReachesWhatItCan) {
    const VelocityCase& c = GetParam();
    const glm::vec3 velocity = GrenadePath::GetVelocity(glm::vec3(0.0f), c.target, c.maxVelocity, c.gravity);
    ASSERT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z));
    if (!std::isnan(c.degrees)) {
        EXPECT_NEAR(DegreesOf(velocity), c.degrees, 0.05f);
    }
    if (c.reaches) {
        const float x = std::hypot(c.target.x, c.target.z);
        EXPECT_NEAR(HeightAt(velocity, c.gravity, x), c.target.y, 1e-2f);
    }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, GrenadeVelocityTest,
    ::testing::Values(
        // Plenty of speed: the high arc is above 45 degrees, so 45 degrees at the speed that reaches.
        VelocityCase{"FortyFiveAboveAHigherArc", {0.0f, 0.0f, 10.0f}, 30.0f, 10.0f, 45.0f, true},
        // Barely enough speed: the high arc is at or below 45 degrees and is taken at full speed.
        VelocityCase{"HighArcAtFullSpeed", {0.0f, 0.0f, 10.0f}, 10.01f, 10.0f, kNaN, true},
        // Out of reach: 45 degrees at full speed.
        VelocityCase{"OutOfReach", {0.0f, 0.0f, 100.0f}, 10.0f, 10.0f, 45.0f, false},
        // At or above the 45-degree line no 45-degree throw reaches: the low arc does.
        VelocityCase{"AboveTheLine", {0.0f, 8.0f, 5.0f}, 20.0f, 10.0f, kNaN, true},
        VelocityCase{"OnTheLine", {0.0f, 5.0f, 5.0f}, 20.0f, 10.0f, kNaN, true},
        VelocityCase{"StraightUp", {0.0f, 5.0f, 0.0f}, 10.0f, 10.0f, kNaN, false},
        VelocityCase{"NoGravity", {0.0f, 0.0f, 10.0f}, 10.0f, 0.0f, 45.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GrenadePathTest, BadInputGivesZeroOrNoPoints) {
    EXPECT_EQ(GrenadePath::GetVelocity(glm::vec3(kNaN), glm::vec3(1.0f), 10.0f, 10.0f), glm::vec3(0.0f));
    std::array<glm::vec3, 4> points{};
    EXPECT_EQ(GrenadePath::Calculate(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f), 10.0f,
                                     std::span<glm::vec3>(), 10.0f, 3.0f, 0.3f, 0.05f),
              0);
    EXPECT_EQ(GrenadePath::CalculateParabola(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f), points, 0.0f), 0);
}

TEST(GrenadePathTest, TheAimingFormsFollowTheThrow) {
    std::array<glm::vec3, 400> points{};
    // Along a direction raised by 45 degrees: the same steps as a throw with that velocity.
    const int n = GrenadePath::Calculate(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 2.0f), 45.0f, 10.0f, points,
                                         10.0f, 1.0f, 0.3f, 0.05f);
    ASSERT_GE(n, 2);
    EXPECT_NEAR(points[1].z, 10.0f * 0.70710678f * 0.05f, 1e-4f);
    // The plain parabola ends within 0.1 of a reachable target.
    const glm::vec3 target(3.0f, 0.0f, 4.0f);
    const int m = GrenadePath::CalculateParabola(glm::vec3(0.0f), target, points, 0.01f);
    ASSERT_GE(m, 2);
    ASSERT_LT(m, static_cast<int>(points.size()) + 1);
    EXPECT_LE(glm::length(points[static_cast<size_t>(m - 1)] - target), 0.1f);
}

TEST_F(GrenadeTest, ADelayedActivationStartsTheFuseOnlyAfterTheDelayAndTheFuseBlasts) {
    Throwable();
    Actor* player = Thrower();
    Grenade* grenade = LooseGrenade(glm::vec3(0.0f, 0.5f, 30.0f));
    grenade->Timer = 0.5f;
    engine::Handle<engine::Node> node = grenade->GetNode();
    Step();
    grenade->OnHit();  // not activated yet: nothing happens
    Step();
    ASSERT_TRUE(node);
    grenade->Activate(0.25f, player);
    EXPECT_TRUE(grenade->IsActivating());
    EXPECT_FALSE(grenade->IsActivated());
    Step(14);
    EXPECT_FALSE(grenade->IsActivated());
    Step(2);
    ASSERT_TRUE(grenade->IsActivated());
    EXPECT_EQ(Grenade::GrenadeList().back(), grenade);
    EXPECT_NEAR(grenade->FuseLeft(), 0.5f, 0.02f);
    Step(27);
    ASSERT_TRUE(node);
    Step(5);
    EXPECT_FALSE(node);
    EXPECT_TRUE(Grenade::GrenadeList().empty());
}

TEST_F(GrenadeTest, APreviewShowsNearTheEndOfTheFuseAtTwiceTheRadius) {
    engine::TemplateLibrary::RegisterTemplate("Test/Preview", [](engine::Node&) {});
    Actor* player = Thrower();
    Grenade* grenade = LooseGrenade(glm::vec3(2.0f, 0.5f, 30.0f));
    grenade->Timer = 1.0f;
    grenade->PreviewTime = 0.5f;
    grenade->ExplosionPreviewRadius = 3.0f;
    grenade->ExplosionPreview = engine::TemplateLibrary::Load("Test/Preview");
    Step();
    grenade->Activate(0.0f, player);
    Step(20);
    EXPECT_EQ(grenade->Preview(), nullptr);
    Step(15);
    engine::Node* preview = grenade->Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Parent(), nullptr);
    EXPECT_EQ(preview->LocalScale(), glm::vec3(6.0f));
    EXPECT_EQ(preview->Position(), grenade->GetNode()->Position());
    engine::Handle<engine::Node> kept = preview;
    grenade->SetEnabled(false);  // a disabled grenade drops its preview and leaves the list
    Step();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(Grenade::GrenadeList().empty());
}

// Flying past characters: only a living one of another group than the thrower's sets it off.
TEST_F(GrenadeTest, InFlightOnlyALivingEnemyWithinTheRadiusSetsItOff) {
    Throwable();
    Actor* player = Thrower();
    Actor* ally = Target(0, glm::vec3(0.0f, 0.0f, 10.0f));
    Actor* corpse = Target(2, glm::vec3(0.0f, 0.0f, 20.0f));
    corpse->Die();
    Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 40.0f));
    Step(2);
    Grenade* grenade = LooseGrenade(glm::vec3(0.0f, 1.0f, 5.0f));
    grenade->ExplodeOnCollision = true;
    grenade->ExplosionRadius = 2.0f;
    grenade->Timer = 100.0f;
    engine::Handle<engine::Node> node = grenade->GetNode();
    Step();
    grenade->Activate(0.0f, player);
    grenade->Fly(glm::vec3(0.0f, 1.0f, 5.0f), glm::vec3(0.0f, 0.0f, 30.0f), 0.0f);
    ASSERT_EQ(world->FlyingGrenade.size(), 1u);
    EXPECT_EQ(grenade->GetNode()->Layer(), Layers::Get().MissileLayer);
    int frames = 0;
    while (node && frames < 120) {
        Step();
        ++frames;
        if (node) {
            EXPECT_LT(grenade->GetNode()->Position().z, 40.0f - 0.3f);
        }
    }
    ASSERT_FALSE(node);
    EXPECT_NEAR(frames, 66, 3);  // (40 - 0.3 - 2 - 5) / 30 seconds of flight
    EXPECT_TRUE(HitsOf(ally).empty());
    EXPECT_EQ(HitsOf(enemy).size(), 1u);
    EXPECT_TRUE(world->FlyingGrenade.empty());
}

TEST_F(GrenadeTest, TheBlastHitsEachOtherCharacterOnceWithTheCentreDamageAndTheBuffs) {
    auto record = Throwable();
    record->BuffIds = {501, 502};
    record->FeatureMask = 6;
    battle.influences.TalentProperty->DefaultAttack = 40;
    Actor* player = Thrower();
    Actor* centre = Target(2, glm::vec3(0.0f, 0.0f, 30.0f));
    Actor* edge = Target(2, glm::vec3(4.6f, 0.0f, 30.0f));  // its capsule reaches 4.3 from the centre
    Actor* beyond = Target(2, glm::vec3(6.0f, 0.0f, 30.0f));
    Actor* ally = Target(0, glm::vec3(-2.0f, 0.0f, 30.0f));
    // A body-part collider of the centre's character on the character layer.
    engine::Node* part = engine::Node::Create("Arm", centre->GetNode());
    part->SetLayer(Layers::Get().CharacterLayer);
    part->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    Step(2);
    Grenade* grenade = Armed(player, glm::vec3(0.0f, 1.0f, 30.0f));
    grenade->ExplosionForce = 7.0f;
    grenade->Explode();
    Step();

    ASSERT_EQ(HitsOf(centre).size(), 1u);
    ASSERT_EQ(HitsOf(edge).size(), 1u);
    EXPECT_TRUE(HitsOf(beyond).empty());
    EXPECT_TRUE(HitsOf(ally).empty());
    const Hit& hit = HitsOf(edge)[0];
    EXPECT_FLOAT_EQ(hit.Damage, HitsOf(centre)[0].Damage);
    EXPECT_FLOAT_EQ(hit.Damage, 150.0f + player->GetPlayerAttackWithoutWeapon());
    EXPECT_EQ(hit.Type, HitType::Explosion);
    EXPECT_TRUE(hit.IsExplosion && hit.IsAreaOfEffect);
    EXPECT_FLOAT_EQ(hit.Pow, 7.0f);
    EXPECT_FLOAT_EQ(hit.Radius, 4.5f);
    EXPECT_EQ(hit.Attacker.Get(), player->GetNode());
    EXPECT_TRUE(hit.BuffIds.Contains(501) && hit.BuffIds.Contains(502));
    EXPECT_EQ(hit.WeaponFeatureMask, 6);
    EXPECT_NEAR(glm::length(hit.Normal), 1.0f, 1e-4f);
    EXPECT_LT(hit.Normal.x, 0.0f);  // from the character back toward the blast
}

TEST_F(GrenadeTest, WithoutAWeaponRecordTheBlastGoesOffWithoutWeaponBuffs) {
    Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 30.0f));
    Actor* player = Thrower();
    Step(2);
    Grenade* grenade = Armed(player, glm::vec3(0.0f, 1.0f, 30.0f));
    EXPECT_EQ(grenade->WeaponInfo, nullptr);
    int flashes = 0;
    EventToken token;
    EventDispatcher::AddEventListener(Texts::EventGrenadeWhiteScreen, token, [&] { ++flashes; });
    grenade->WhiteScreen = true;
    grenade->Explode();
    grenade->Explode();  // once only
    Step();
    ASSERT_EQ(HitsOf(enemy).size(), 1u);
    EXPECT_EQ(HitsOf(enemy)[0].BuffIds.size(), 0u);
    EXPECT_EQ(HitsOf(enemy)[0].WeaponFeatureMask, 0);
    EXPECT_EQ(flashes, 1);
}

// The blast effect's alert is credited to the thrower (an effect has no actor of its own), and the
// template keeps no thrower for the next blast of someone else.
TEST_F(GrenadeTest, TheBlastEffectsAlertIsCreditedToTheThrower) {
    engine::TemplateLibrary::RegisterTemplate("Test/Blast", [](engine::Node& root) {
        auto* alert = root.AddComponent<Alert>();
        alert->Range = 20.0f;
        alert->IsHostile = true;
    });
    auto blast = engine::TemplateLibrary::Load("Test/Blast");
    Actor* player = Thrower();
    Actor* enemy = Thrower(false, glm::vec3(0.0f, 0.0f, 40.0f));
    engine::Node* ears = Box("Ears", glm::vec3(8.0f, 1.0f, 30.0f), glm::vec3(0.5f));
    ears->SetLayer(Layers::Get().CharacterLayer);
    auto* heard = ears->AddComponent<HeardAlerts>();
    ears->AddComponent<AIListener>();
    Step(2);
    const glm::vec3 at(0.0f, 1.0f, 30.0f);
    Grenade* grenade = Armed(player, at);
    grenade->Explosion = blast;
    grenade->Explode();
    ASSERT_EQ(heard->heard.size(), 1u);
    EXPECT_EQ(heard->heard[0].Actor.Get(), player);
    EXPECT_FALSE(heard->heard[0].IsDirect);
    EXPECT_TRUE(heard->heard[0].IsHostile);
    EXPECT_EQ(heard->heard[0].Position, at);
    EXPECT_EQ(blast->Prototype().GetComponent<Alert>()->Generator.Get(), nullptr);

    Grenade* other = Armed(enemy, at);
    other->Explosion = blast;
    other->Explode();
    ASSERT_EQ(heard->heard.size(), 2u);
    EXPECT_EQ(heard->heard[1].Actor.Get(), enemy);
}

TEST_F(GrenadeTest, TheEnemyGroupsDamageIsTheAttackersOwn) {
    Throwable();
    Actor* enemy = Thrower(false, glm::vec3(10.0f, 0.0f, 0.0f));
    Actor* player = Target(0, glm::vec3(0.0f, 0.0f, 30.0f));
    Step(2);
    Grenade* grenade = Armed(enemy, glm::vec3(0.0f, 1.0f, 30.0f));
    grenade->Explode();
    Step();
    ASSERT_EQ(HitsOf(player).size(), 1u);
    EXPECT_FLOAT_EQ(HitsOf(player)[0].Damage, enemy->GetEnemyDamage());
}

TEST_F(GrenadeTest, TwoToxicBlastsQuarterTheDamageUntilTheFirstEnds) {
    Throwable();
    Actor* player = Thrower();
    Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 30.0f));
    Step(2);
    CharacterMotor* motor = enemy->Motor();
    auto* first = Armed<ToxicGrenade>(player, glm::vec3(0.0f, 1.0f, 30.0f));
    first->Duration = 1.0f;
    first->Explode();
    Step();
    EXPECT_FLOAT_EQ(HitsOf(enemy)[0].Damage, 0.0f + player->GetPlayerAttackWithoutWeapon());
    EXPECT_FLOAT_EQ(motor->DamageMultiplier, 0.5f);
    Step(30);
    auto* second = Armed<ToxicGrenade>(player, glm::vec3(0.0f, 1.0f, 30.0f));
    second->Explode();
    Step();
    EXPECT_FLOAT_EQ(motor->DamageMultiplier, 0.25f);
    EXPECT_EQ(enemy->GetNode()->GetComponents<DamageBuff>().size(), 2u);
    Step(30);
    EXPECT_FLOAT_EQ(motor->DamageMultiplier, 0.5f);
    Step(340);
    EXPECT_FLOAT_EQ(motor->DamageMultiplier, 1.0f);

    // An idle modifier is taken again rather than a third one added.
    auto* third = Armed<ToxicGrenade>(player, glm::vec3(0.0f, 1.0f, 30.0f));
    third->Explode();
    Step();
    EXPECT_EQ(enemy->GetNode()->GetComponents<DamageBuff>().size(), 2u);
    EXPECT_FLOAT_EQ(motor->DamageMultiplier, 0.5f);
}

TEST_F(GrenadeTest, SmokeNarrowsTheSightWithItsOutlineAndGivesBothBack) {
    Throwable();
    Actor* player = Thrower();
    Actor* enemy = Target(2, glm::vec3(0.0f, 0.0f, 30.0f));
    auto* sight = enemy->GetNode()->AddComponent<AISight>();
    sight->Distance = 40.0f;
    Step(2);
    auto* smoke = Armed<SmokeGrenade>(player, glm::vec3(0.0f, 1.0f, 30.0f));
    smoke->Duration = 0.5f;
    smoke->Explode();
    auto* buff = enemy->GetNode()->GetComponent<VisionBuff>();
    ASSERT_NE(buff, nullptr);
    EXPECT_NEAR(sight->Distance, 4.0f, 1e-4f);
    buff->Outline = true;  // shown from the next start on
    Step(40);
    EXPECT_FLOAT_EQ(sight->Distance, 40.0f);
    EXPECT_FALSE(buff->Enabled());

    // A multiplier of 0 gives the remembered distance back rather than dividing by it.
    buff->Multiplier = 0.0f;
    buff->Duration = 0.2f;
    buff->Launch();
    EXPECT_FLOAT_EQ(sight->Distance, 0.0f);
    auto* outline = enemy->GetNode()->GetComponent<CharacterOutline>();
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->IsShown());
    Step(20);
    EXPECT_FLOAT_EQ(sight->Distance, 40.0f);
    EXPECT_FALSE(outline->IsShown());
}

TEST_F(GrenadeTest, ZoneCompletionDestroysTheGrenadesInFlight) {
    Actor* player = Thrower();
    Grenade* grenade = LooseGrenade(glm::vec3(0.0f, 30.0f, 0.0f));
    engine::Handle<engine::Node> node = grenade->GetNode();
    Step();
    grenade->Activate(0.0f, player);
    grenade->Fly(glm::vec3(0.0f, 30.0f, 0.0f), glm::vec3(0.0f), 0.0f);
    world->DestroyFlyingGrenades();
    Step();
    EXPECT_FALSE(node);
    EXPECT_TRUE(world->FlyingGrenade.empty());
}

}  // namespace
}  // namespace game::test
