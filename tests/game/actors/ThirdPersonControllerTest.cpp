/*
 * Puts a player with a loaded rifle and an enemy into a world, feeds wishes and inputs to the
 * player's controller, and checks what comes out: its mode, the shots, the reload, the scope
 * overlay or the planned grenade path. Every test begins with SetUpDuel, which fills the pointers
 * the rest relies on. Inputs are set before or inside a controller frame, and Step then lets the
 * world run on so that slower actions can finish. Times are counted in frames of 1/60 s, so 30
 * frames stand for half a second. The scope and grenade fixtures build on the same duel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/render/LineRenderer.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonController.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/Grenade.h"
#include "game/data/ScopeInfo.h"
#include "game/data/StaticDatas.h"
#include "tests/game/actors/PlayerFixture.h"

namespace game::test {
namespace {

using Mode = ThirdPersonController::Mode;

class ThirdPersonControllerTest : public PlayerFixture {
protected:
    /// The player with the rifle in hand, and an enemy 10 units ahead that the controller aims at.
    void SetUpDuel() {
        // The order matters: the gun can only be looked up once the player exists, and the two
        // steps give the motor time to reach Equipped before any test asks for a shot. A failed
        // assertion here leaves only this helper, not the calling test.
        player = SpawnPlayer();
        enemy = SpawnEnemy(glm::vec3(0.0f, 0.0f, 10.0f));
        rifle = GunOf(player, "Rifle");
        // Magazine and load are both 100, so held fire does not run dry within a test; tests that
        // want a reload lower LoadedBullets themselves.
        rifle->LoadedBullets = rifle->MagazineSize = 100;
        Step(2);
        ASSERT_EQ(player->GetWeaponEquipState(), WeaponEquipState::Equipped);
        AimAt(glm::vec3(0.0f, 1.4f, 10.0f));
        controller->SetCurrentAimMotor(enemy);
    }

    /// Frames with fire held on the enemy; returns the frames run.
    void HoldFire(int frames) {
        // The input is set anew in each frame, so the hold does not depend on FireInput surviving
        // an update.
        for (int i = 0; i < frames; ++i) ControllerFrame(true, [&] { controller->FireInput = true; });
    }

    // Null until SetUpDuel has run, so a test must call it before touching any of the three.
    CharacterMotor* player = nullptr;
    CharacterMotor* enemy = nullptr;
    CountingGun* rifle = nullptr;
};

TEST_F(ThirdPersonControllerTest, ASuspendedBattleStepsNothingAndKeepsTheWishes) {
    SetUpDuel();
    // One bullet of 100 leaves room in the magazine, so the only thing that can hold the reload
    // back is the suspension.
    rifle->LoadedBullets = 1;
    world->IsSuspended = true;
    controller->InputReload();
    // A suspended update still returns true; false is the answer when a frame's mode changes are
    // cut short.
    EXPECT_TRUE(controller->ManualUpdate());
    Step(3);
    EXPECT_FALSE(player->IsLoadingMagazine());

    // The wish kept through the pause is carried out by the first step after it.
    world->IsSuspended = false;
    ControllerFrame();
    Step();
    EXPECT_TRUE(player->IsLoadingMagazine());
}

TEST_F(ThirdPersonControllerTest, FireOnATargetAimsAndFiresEachFrameAndAnEmptyGunReloadsInstead) {
    SetUpDuel();
    // At 60 the gun can keep up with the frame rate, so ten frames give about ten shots; the check
    // for 8 leaves two frames for getting into the aim.
    rifle->Rate = 60.0f;
    HoldFire(10);
    EXPECT_EQ(controller->CurrentMode(), Mode::Aim);
    EXPECT_TRUE(player->IsHoldFire);
    EXPECT_GE(player->FiredCount, 8);

    // Without a target under the crosshair, fire held only aims.
    const int fired = player->FiredCount;
    // Only the target is taken away; the gun still has bullets, so an unchanged count shows that
    // the missing target stopped the shots.
    controller->SetCurrentAimMotor(nullptr);
    HoldFire(10);
    EXPECT_EQ(controller->CurrentMode(), Mode::Aim);
    EXPECT_EQ(player->FiredCount, fired);

    // Below one loaded bullet the shot becomes a reload.
    controller->SetCurrentAimMotor(enemy);
    rifle->LoadedBullets = 0;
    HoldFire(2);
    EXPECT_EQ(player->FiredCount, fired);
    EXPECT_TRUE(player->IsLoadingMagazine());
}

TEST_F(ThirdPersonControllerTest, APumpGunsShotEntersPumpForPumpSustainSeconds) {
    SetUpDuel();
    rifle->PumpAfterFire = true;
    // Half a second at 60 frames a second is the 30 frames expected below.
    controller->PumpSustain = 0.5f;
    ControllerFrame(true, [&] { controller->FireInput = true; });
    EXPECT_EQ(controller->CurrentMode(), Mode::Pump);
    EXPECT_EQ(player->FiredCount, 1);

    // Starts at 1 because the firing frame has already ended in Pump. The cap of 120 keeps a mode
    // that never ends from hanging the test; the range check then fails instead.
    int pumpFrames = 1;
    while (controller->CurrentMode() == Mode::Pump && pumpFrames < 120) {
        ControllerFrame(false);
        ++pumpFrames;
    }
    EXPECT_NEAR(pumpFrames, 30, 2);
    EXPECT_NE(controller->CurrentMode(), Mode::Pump);
}

TEST_F(ThirdPersonControllerTest, APumpSustainOfZeroEndsTheFramesModeChangesWithAWarningNamingThem) {
    SetUpDuel();
    rifle->PumpAfterFire = true;
    controller->PumpSustain = 0.0f;
    // Must exist before the first update, since the warning is expected there and only there: the
    // count stays at 1 after the second one.
    engine::LogCapture log;
    controller->FireInput = true;
    // Aim fires and enters Pump, Pump ends at once, Default aims again while fire is held: round and round.
    EXPECT_FALSE(controller->ManualUpdate());
    EXPECT_TRUE(log.Contains("Aim -> Pump -> Default -> Aim -> Pump", engine::LogLevel::Warning));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    // The next frames end the same way, without saying it again.
    controller->FireInput = true;
    EXPECT_FALSE(controller->ManualUpdate());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

TEST_F(ThirdPersonControllerTest, TheEquipAndUnequipWishesGoThroughTheMotorsEquipCycle) {
    SetUpDuel();
    WeaponDescription pistol;
    pistol.RightItem = player->GetNode()->Find("Pistol", true);
    controller->InputEquip(pistol);
    ControllerFrame();
    // One second covers the whole change, as the rifle taken up in SetUpDuel has to make way for
    // the pistol.
    Step(60);
    EXPECT_EQ(player->EquippedWeapon().RightItem.Get(), pistol.RightItem.Get());

    controller->InputUnequip();
    ControllerFrame();
    Step(60);
    EXPECT_EQ(player->GetWeaponEquipState(), WeaponEquipState::Unequipped);
    EXPECT_TRUE(player->EquippedWeapon().IsNull());
}

TEST_F(ThirdPersonControllerTest, OnlyWithoutWaitForUpdateCallDoesItsOwnLateUpdateStep) {
    SetUpDuel();
    rifle->LoadedBullets = 1;
    controller->InputReload();
    // Step alone does not run the controller while it waits for ManualUpdate, so the wish has no
    // effect on the motor.
    Step(3);
    EXPECT_FALSE(player->IsLoadingMagazine());

    controller->WaitForUpdateCall = false;
    // The wish is made again so that the result does not depend on what became of the first one.
    controller->InputReload();
    Step(3);
    EXPECT_TRUE(player->IsLoadingMagazine());
}

TEST_F(ThirdPersonControllerTest, EnablingWithAlwaysAimAimsAtOnce) {
    SetUpDuel();
    controller->AlwaysAim = true;
    controller->SetEnabled(false);
    // Gives the gun time to come down while the controller is off; without that, the last check
    // could pass on an aim left over from before.
    Step(20);
    ASSERT_FALSE(player->IsAimingGun());
    controller->SetEnabled(true);
    // Checked with no frame in between, so the aim has to start inside SetEnabled itself.
    EXPECT_TRUE(player->IsAimingGun());
}

// --- the scope overlay --------------------------------------------------------------------------------

class ThirdPersonScopeTest : public ThirdPersonControllerTest {
protected:
    /// The rifle becomes a sniper with a scope record, firing when the finger is lifted.
    void MakeSniper() {
        rifle->Type = WeaponType::Sniper;
        rifle->FireOnKeyUp = true;
        // Takes whichever id comes first in the table, so no particular record is needed, but the
        // table must not be empty.
        rifle->ScopeId = StaticDatas::ScopeInfos.begin()->first;
        // Has to follow the change of ScopeId: this call looks the record up, and AutoScope is
        // false without one.
        rifle->UpdateScopeInfo();
        ASSERT_TRUE(rifle->AutoScope());
    }
};

TEST_F(ThirdPersonScopeTest, ASniperHeldOnATargetFadesTheOverlayInAndReleaseFiresOnceAndFadesItOut) {
    SetUpDuel();
    MakeSniper();
    ASSERT_TRUE(controller->CouldScope());

    HoldFire(45);  // 0.75 s
    ASSERT_TRUE(controller->IsScoping());
    EXPECT_TRUE(ScopeShown());
    EXPECT_NEAR(ScopeAlpha(), 0.75f, 1e-4f);
    EXPECT_EQ(player->FiredCount, 0);  // a gun that fires on release waits for the finger

    // Lifting the finger: one shot, then the overlay fades from 0.75 and closes after 0.5 s.
    int frames = 0;
    while (ScopeShown() && frames < 120) {
        ControllerFrame(false, [&] {
            controller->FireInput = false;
            controller->FireUpInput = frames == 0;  // what the input sets on the release frame
        });
        ++frames;
    }
    // Five more frames would bring out a second shot if the release were handled twice.
    Step(5);
    EXPECT_EQ(player->FiredCount, 1);
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_FLOAT_EQ(controller->CurrentScopeDuration, 0.0f);
    EXPECT_FALSE(controller->ScopeInput);
}

TEST_F(ThirdPersonScopeTest, WithAutomaticScopeOffTheOverlayStaysClosed) {
    SetUpDuel();
    MakeSniper();
    UserData::IsAutoScope = false;
    // Longer than the 45 frames that bring the overlay to 0.75 with automatic scope on, so a slow
    // fade cannot explain the closed overlay.
    HoldFire(60);
    EXPECT_FALSE(controller->CouldScope());
    EXPECT_FALSE(controller->IsScoping());
    EXPECT_FALSE(ScopeShown());
    EXPECT_FLOAT_EQ(controller->CurrentScopeDuration, 0.0f);
}

TEST_F(ThirdPersonScopeTest, AScopeIdMissingFromTheTableGivesNoScopeData) {
    SetUpDuel();
    rifle->Type = WeaponType::Sniper;
    rifle->ScopeId = 987654;
    rifle->UpdateScopeInfo();
    // The failed lookup leaves null, which turns off AutoScope and through it CouldScope, although
    // the gun is a sniper.
    EXPECT_EQ(rifle->ScopeInfo, nullptr);
    EXPECT_FALSE(rifle->AutoScope());
    EXPECT_FALSE(controller->CouldScope());
}

TEST_F(ThirdPersonScopeTest, CancellingTheScopeClosesItAtOnce) {
    SetUpDuel();
    MakeSniper();
    HoldFire(20);
    ASSERT_TRUE(ScopeShown());
    // A pending release is set up first, to show that cancelling drops it too; left in place, it
    // could still fire the gun. No frame runs before the checks.
    controller->FireUpInput = true;
    controller->InputCancelScope();
    EXPECT_FALSE(ScopeShown());
    EXPECT_FALSE(controller->FireInput);
    EXPECT_FALSE(controller->FireUpInput);
    EXPECT_FALSE(controller->ScopeInput);
    EXPECT_FLOAT_EQ(controller->CurrentScopeDuration, 0.0f);
}

// --- grenades -----------------------------------------------------------------------------------------

class ThirdPersonGrenadeTest : public ThirdPersonControllerTest {
protected:
    void SetUp() override {
        ThirdPersonControllerTest::SetUp();
        engine::TemplateLibrary::RegisterTemplate("Test/Blast", [](engine::Node&) {});
        // The path template carries a LineRenderer because the preview writes the path's points
        // into it; the blast is only moved and scaled, so an empty node will do.
        engine::TemplateLibrary::RegisterTemplate(
            "Test/Path", [](engine::Node& root) { root.AddComponent<engine::LineRenderer>(); });
    }

    /// Takes a grenade out through the controller's wish and waits until it is out.
    void TakeGrenade() {
        // Makes sure there is a grenade to take, whatever the player was spawned with.
        player->Actor()->GrenadeController->RemainCount = 3;
        controller->InputTakeGrenade();
        ControllerFrame();
        for (int i = 0; i < 30 && !player->IsGrenadeTakenOut(); ++i) ControllerFrame();
        ASSERT_TRUE(player->IsGrenadeTakenOut());
    }

    /// Launch speed of the planned path: its first step over the grenade step.
    float PlannedSpeed() const {
        // Needs a path of at least two points.
        const auto& path = controller->GrenadePathPoints();
        return glm::length(path[1] - path[0]) / player->Grenade.Step;
    }
};

// Angles are in degrees. The controller works with verticalAngle + offset, so 0 with an offset of
// 15 is a throw at 15 degrees.
struct ThrowSpeedCase {
    float verticalAngle;
    float offset;
    float share;  // of the maximum speed
};

class ThirdPersonThrowSpeedTest : public ThirdPersonGrenadeTest,
                                  public ::testing::WithParamInterface<ThrowSpeedCase> {};

// Below 45 degrees the speed is the maximum times clamp01((a + 15) / 45): a third at 0, all of it from 30.
TEST_P(ThirdPersonThrowSpeedTest, TheThrowSpeedFollowsTheVerticalAngle) {
    const ThrowSpeedCase& c = GetParam();
    SetUpDuel();
    controller->ThrowAngleOffset = c.offset;
    controller->MaxThrowAngle = 60.0f;
    TakeGrenade();
    // Set once the grenade is out; the frame after it plans the path anew with this angle.
    controller->GrenadeVerticalAngleInput = c.verticalAngle;
    ControllerFrame();
    ASSERT_EQ(controller->CurrentMode(), Mode::Grenade);
    ASSERT_GE(controller->GrenadePathLength(), 2);
    // The first step's horizontal part is free of gravity: speed x cos(a).
    const auto& path = controller->GrenadePathPoints();
    glm::vec3 horizontal = path[1] - path[0];
    horizontal.y = 0.0f;
    // Mirrors the controller's sum and its cap of 60 degrees. For 0 and 15, a is 15 degrees, so
    // the horizontal speed is 2/3 of the maximum times cos(15), about 0.64 of it.
    const float a = std::min(c.verticalAngle + c.offset, 60.0f) * engine::Mathf::Deg2Rad;
    const float expected = player->Grenade.MaxVelocity * c.share;
    EXPECT_NEAR(glm::length(horizontal) / player->Grenade.Step, expected * std::cos(a), 1e-3f);
}

// Worked through: 0 gives 15/45 = 1/3, 0 + 15 gives 30/45 = 2/3, -5 gives 10/45 = 2/9 and 20 + 10
// gives 45/45 = 1. The last case, 50, lies above 45 degrees and also throws at full speed.
INSTANTIATE_TEST_SUITE_P(Angles, ThirdPersonThrowSpeedTest,
                         ::testing::Values(ThrowSpeedCase{0.0f, 0.0f, 1.0f / 3.0f},
                                           ThrowSpeedCase{0.0f, 15.0f, 2.0f / 3.0f},
                                           ThrowSpeedCase{-5.0f, 0.0f, 2.0f / 9.0f},
                                           ThrowSpeedCase{20.0f, 10.0f, 1.0f},
                                           ThrowSpeedCase{50.0f, 0.0f, 1.0f}));

TEST_F(ThirdPersonGrenadeTest, ThePreviewsShowThePathAndTheBlastAndGoWithTheGrenade) {
    SetUpDuel();
    // Both templates are set before the grenade is taken, so they are there when Grenade mode
    // begins.
    controller->ExplosionPreview = engine::TemplateLibrary::Load("Test/Blast");
    controller->PathPreview = engine::TemplateLibrary::Load("Test/Path");
    TakeGrenade();
    ControllerFrame();
    const int length = controller->GrenadePathLength();
    ASSERT_GE(length, 2);
    engine::Node* blast = controller->ExplosionPreviewObject();
    engine::Node* line = controller->PathPreviewObject();
    ASSERT_NE(blast, nullptr);
    ASSERT_NE(line, nullptr);
    const float radius = player->PotentialGrenade()->ExplosionPreviewRadius;
    // The scale is a diameter, twice the radius, and the blast sits on the last path point, where
    // the throw ends.
    EXPECT_EQ(blast->LocalScale(), glm::vec3(2.0f * radius));
    EXPECT_EQ(blast->Position(), controller->GrenadePathPoints()[length - 1]);
    EXPECT_EQ(line->Position(), controller->GrenadePathPoints()[0]);
    auto* renderer = line->GetComponent<engine::LineRenderer>();
    ASSERT_EQ(renderer->PositionCount(), length);
    EXPECT_EQ(renderer->GetPosition(length - 1), controller->GrenadePathPoints()[length - 1]);

    // The same objects follow the aim; cancelling the grenade leaves the mode and the previews go.
    controller->GrenadeHorizontalAngleInput = 30.0f;
    ControllerFrame();
    // Comparing pointers shows that the node is moved, not created again for each new aim.
    EXPECT_EQ(controller->ExplosionPreviewObject(), blast);
    controller->InputCancelGrenade();
    ControllerFrame();
    // Half a second for the hand to put the grenade away; the controller frame after it can then
    // leave the mode.
    Step(30);
    ControllerFrame();
    EXPECT_NE(controller->CurrentMode(), Mode::Grenade);
    EXPECT_EQ(controller->ExplosionPreviewObject(), nullptr);
    EXPECT_EQ(controller->PathPreviewObject(), nullptr);
}

TEST_F(ThirdPersonGrenadeTest, WithoutPreviewTemplatesNothingIsShownAndTheThrowFliesAlongThePath) {
    SetUpDuel();
    engine::LogCapture log;
    TakeGrenade();
    controller->GrenadeVerticalAngleInput = 0.0f;
    controller->ThrowAngleOffset = 0.0f;
    ControllerFrame();
    EXPECT_EQ(controller->ExplosionPreviewObject(), nullptr);
    EXPECT_EQ(controller->PathPreviewObject(), nullptr);
    // Kept before the throw, as later frames may plan another path. With angle and offset at 0 the
    // speed is 15/45, a third of the maximum.
    const glm::vec3 launch =
        (controller->GrenadePathPoints()[1] - controller->GrenadePathPoints()[0]) / player->Grenade.Step;
    EXPECT_NEAR(PlannedSpeed(), player->Grenade.MaxVelocity / 3.0f, 1e-3f);

    // The throw wish sends the grenade off with the planned launch velocity.
    controller->InputThrowGrenade();
    controller->ManualUpdate();
    ASSERT_TRUE(player->IsThrowingGrenade());
    // The node is fetched while a hand still holds it, since after the release it can no longer be
    // found through the hand.
    engine::Handle<engine::Node> thrown =
        player->IsThrowingLeft() ? player->LeftHandGrenade() : player->RightHandGrenade();
    ASSERT_TRUE(thrown);
    for (int i = 0; i < 120 && player->IsThrowingGrenade(); ++i) ControllerFrame();
    ASSERT_FALSE(player->IsThrowingGrenade());
    auto* grenade = thrown->GetComponent<game::Grenade>();
    ASSERT_TRUE(grenade->IsFlying());
    // Compared as vectors, so direction counts as well as speed, and as soon as the throw ends,
    // before a longer flight bends the velocity.
    EXPECT_NEAR(glm::length(grenade->Velocity() - launch), 0.0f, 1e-3f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace game::test
