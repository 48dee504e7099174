// The battle camera: its template, its shake, following the motor through the states of a character out
// of cover, the reset, the drag limits and the motor's late-update call.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/game/BattleState.h"
#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Object.h"
#include "engine/template/NodeReader.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/CameraStates.h"
#include "game/actors/CharacterCamera.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/core/GameHelper.h"
#include "game/data/profile/UserData.h"
#include "tests/game/actors/ThirdPersonCameraFixture.h"

namespace game::test {
namespace {

// Compares field by field, so a failure names the field and the trace names the state. A field
// added to `CameraState` needs a line here, or a difference in it goes unnoticed.
void ExpectSameState(const CameraState& a, const CameraState& b, const std::string& name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(a.Offset, b.Offset);
    EXPECT_EQ(a.Orientation, b.Orientation);
    EXPECT_EQ(a.Pivot, b.Pivot);
    EXPECT_EQ(a.ConstantPivot, b.ConstantPivot);
    EXPECT_FLOAT_EQ(a.FOV, b.FOV);
    EXPECT_EQ(a.MinAngle, b.MinAngle);
    EXPECT_EQ(a.MaxAngle, b.MaxAngle);
    EXPECT_FLOAT_EQ(a.NearClip, b.NearClip);
    EXPECT_EQ(a.FollowVelocity, b.FollowVelocity);
    EXPECT_EQ(a.CustomMirror, b.CustomMirror);
    EXPECT_EQ(a.MirrorOffset, b.MirrorOffset);
    EXPECT_EQ(a.MirrorPivot, b.MirrorPivot);
    EXPECT_EQ(a.MirrorConstantPivot, b.MirrorConstantPivot);
}

// The tolerance holds for each axis by itself, not for the distance between the points.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

using ThirdPersonCameraTest = ThirdPersonCameraFixture;

TEST_F(ThirdPersonCameraTest, TheShippedTemplateCarriesTheDefaultStatesAndTheMainCamera) {
    // The capture starts before the camera is made, so that warnings from reading the template are
    // counted.
    engine::LogCapture log;
    ThirdPersonCamera* camera = MakeCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

    const CameraStates defaults = CameraStates::GetDefault();
    // `entry.State` is a pointer to member: the same entry picks the matching state out of both
    // sets, so a state listed in `Entries()` is compared without being named here.
    for (const auto& entry : CameraStates::Entries())
        ExpectSameState(camera->States.*entry.State, defaults.*entry.State, std::string(entry.Name));
    // A few rows of the tuned table, so a slip in both the code and the template shows.
    EXPECT_EQ(defaults.Corner.MirrorOffset, glm::vec3(-1.35f, 0.65f, -5.0f));
    EXPECT_EQ(defaults.LowCover.ConstantPivot, glm::vec3(0.0f, 1.2f, 0.0f));
    EXPECT_FLOAT_EQ(defaults.Dead.FOV, 75.0f);
    EXPECT_FLOAT_EQ(defaults.LowCoverScope.NearClip, 1.4f);
    EXPECT_EQ(defaults.TallCornerZoom.FollowVelocity, glm::vec2(1.0f));
    EXPECT_EQ(defaults.Melee.Pivot, Pivot::constant);
    EXPECT_FALSE(defaults.LowCoverAim.CustomMirror);

    engine::Camera* scene = camera->SceneCamera();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->GetNode()->CompareTag("MainCamera"));
    EXPECT_NE(scene->GetNode(), camera->GetNode()) << "the engine camera is a child";
    // A bit test, since the mode is a set of flags and others may be on beside the depth texture.
    EXPECT_TRUE(scene->depthTextureMode & engine::DepthTextureDepth);
    EXPECT_EQ(ThirdPersonCamera::Main(), camera);
    EXPECT_EQ(camera->State(), "Default");
    EXPECT_FLOAT_EQ(camera->StateFOV(), 60.0f);
}

// The fields are read one by one: a bad one costs only itself, while a state that is not an
// object, like "Aim" here, keeps all its defaults. The tree still loads.
TEST_F(ThirdPersonCameraTest, WrongTypedOrOutOfRangeStateFieldsKeepTheirDefaultsWithAWarning) {
    const nlohmann::json node = {
        {"name", "BadCamera"},
        {"components",
         {{{"type", "ThirdPersonCamera"},
           {"Zoom", 400},
           {"States",
            {{"Corner", {{"FOV", "wide"}, {"NearClip", 0.2}}},
             {"Crouch", {{"Pivot", 7}, {"Offset", {1, 2, 3}}}},
             {"Dead", {{"Offset", "behind"}, {"FOV", -5}}},
             {"Aim", 3},
             {"Sideways", {{"FOV", 10}}},
             {"LowCover", {{"MinAngle", {-10, -20}}, {"CustomMirror", "yes"}}},
             {"Climb",
              {{"Offset", {1e6, 0, 0}}, {"FollowVelocity", {2, 0.5}}, {"MaxAngle", {400, 10}}}}}}}}}};
    struct Case {
        const char* names;  // what the warning names
    };
    // These entries do not pair off with the warnings: 'FOV' fits both Corner and Dead, and
    // nothing here names Climb. Only the count below covers Climb's three bad fields.
    const std::vector<Case> warnings = {
        {"ThirdPersonCamera.States.Corner"},
        {"'FOV'"},
        {"ThirdPersonCamera.States.Crouch"},
        {"'Pivot'"},
        {"'Offset'"},
        {"ThirdPersonCamera.States.Dead"},
        {"ThirdPersonCamera.States.Aim"},
        {"Sideways"},
        {"ThirdPersonCamera.States.LowCover"},
        {"'CustomMirror'"},
        {"'Zoom'"},
    };

    engine::LogCapture log;
    auto tree = engine::NodeReader::Read(node, "Test/BadCamera");
    ASSERT_TRUE(tree);
    const auto* camera = tree->GetComponent<ThirdPersonCamera>();
    ASSERT_NE(camera, nullptr);
    for (const Case& c : warnings) EXPECT_TRUE(log.Contains(c.names, engine::LogLevel::Warning)) << c.names;
    // The eleven: Zoom, Corner's FOV, Crouch's Pivot, Dead's Offset and FOV, Aim as a whole, the
    // unknown Sideways, LowCover's CustomMirror, and Climb's Offset, FollowVelocity and MaxAngle.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 11u) << "one line per bad field or state";

    const CameraStates defaults = CameraStates::GetDefault();
    EXPECT_FLOAT_EQ(camera->Zoom, 10.0f);
    EXPECT_FLOAT_EQ(camera->States.Corner.FOV, defaults.Corner.FOV);
    EXPECT_FLOAT_EQ(camera->States.Corner.NearClip, 0.2f) << "the good field beside a bad one is read";
    EXPECT_EQ(camera->States.Crouch.Pivot, defaults.Crouch.Pivot);
    EXPECT_EQ(camera->States.Crouch.Offset, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(camera->States.Dead.Offset, defaults.Dead.Offset);
    EXPECT_FLOAT_EQ(camera->States.Dead.FOV, defaults.Dead.FOV);
    ExpectSameState(camera->States.Aim, defaults.Aim, "Aim");
    // Minus signs are fine in an angle limit, so this good field is taken although CustomMirror
    // beside it is refused.
    EXPECT_EQ(camera->States.LowCover.MinAngle, glm::vec2(-10.0f, -20.0f));
    EXPECT_FALSE(camera->States.LowCover.CustomMirror);
    // One component out of range refuses the whole vector: FollowVelocity (2, 0.5) does not keep
    // its 0.5, nor MaxAngle (400, 10) its 10.
    ExpectSameState(camera->States.Climb, defaults.Climb, "Climb");
}

TEST_F(ThirdPersonCameraTest, AnExplosionShakesWithTheInverseSquareOfItsDistanceWithAFloorAndACutOff) {
    ThirdPersonCamera* camera = MakeCamera();
    ASSERT_NE(camera, nullptr);
    struct Case {
        float distance;
        float intensity;  // 0: no shake starts
    };
    // The strength is 500 / distance². At 10 that is 5. At 0.05 it would be 200000, but the
    // distance counts as at least 0.1, giving 500 / 0.01 = 50000, the same as at 0. At 223 it is
    // 500 / 49729 = 0.01005 and still shakes; at 224 it would be 0.00996, and no shake starts.
    const std::vector<Case> cases = {
        {1.0f, 500.0f},   {10.0f, 5.0f},       {2.0f, 125.0f}, {0.05f, 50000.0f},
        {0.0f, 50000.0f}, {223.0f, 0.010054f}, {224.0f, 0.0f}, {1000.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Clears the shake of the row before. A blast too far away starts nothing, so without this
        // the 224 row would still read the intensity left by 223.
        camera->Shake(0.0f, 0.0f);
        // The camera stands at the origin, so the height of the blast is its distance.
        ThirdPersonCamera::Shake(glm::vec3(0.0f, c.distance, 0.0f), 500.0f, 1.0f);
        // The tolerance is a thousandth of the expected value, so the rows expecting 0 must match
        // exactly.
        EXPECT_NEAR(camera->ShakeIntensity(), c.intensity, c.intensity * 1e-3f);
    }
    // Nothing finite to measure: no shake.
    camera->Shake(0.0f, 0.0f);
    ThirdPersonCamera::Shake(glm::vec3(NAN, 0.0f, 0.0f), 500.0f, 1.0f);
    EXPECT_EQ(camera->ShakeIntensity(), 0.0f);
}

TEST_F(ThirdPersonCameraTest, AShakeRunsForItsTimeFadingAndThenSettles) {
    ThirdPersonCamera* camera = MakeCamera();
    // The blast is 4 away: 500 / 16 = 31.25, which is also the ceiling checked on each frame
    // below.
    ThirdPersonCamera::Shake(glm::vec3(0.0f, 4.0f, 0.0f), 500.0f, 1.0f);  // 31.25
    float first = 0.0f, late = 0.0f;
    // Sixty frames are the shake's one second. At frame 55 about a twelfth of the time is left, so
    // a target has shrunk to about 1/144 of full strength, some 0.2. The looser bound of a tenth
    // of the first offset leaves room for easing.
    for (int frame = 1; frame <= 60; ++frame) {
        Step();
        if (frame == 1) first = camera->ShakeOffset();
        if (frame == 55) late = camera->ShakeOffset();
        EXPECT_LE(camera->ShakeOffset(), 31.25f + 1e-3f);
        // The shake moves in x and y only, never along z.
        EXPECT_EQ(camera->CurrentShake().z, 0.0f);
    }
    EXPECT_GT(first, 1.0f) << "a target is picked at once, at full strength";
    EXPECT_LT(late, first * 0.1f + 1e-3f) << "targets shrink with the square of the time left";
    // These 90 frames lie past the shake's time, when no strength is left and only the easing back
    // remains.
    Step(90);
    EXPECT_LT(glm::length(camera->CurrentShake()), 0.05f) << "after its time the shake eases back to rest";
}

TEST_F(ThirdPersonCameraTest, AShakeForAMotorReachesOnlyTheCameraFollowingIt) {
    CharacterMotor* followed = Spawn(glm::vec3(0.0f));
    CharacterMotor* other = Spawn(glm::vec3(5.0f, 0.0f, 0.0f));
    ThirdPersonCamera* camera = Follow(followed);
    // The motor that is not followed comes first, while the intensity is still 0, so a shake that
    // reached the camera wrongly would show.
    ThirdPersonCamera::Shake(other, 3.0f, 1.0f);
    EXPECT_EQ(camera->ShakeIntensity(), 0.0f);
    ThirdPersonCamera::Shake(followed, 3.0f, 1.0f);
    // The strength arrives as given, 3 for 3: this overload has no falloff with distance.
    EXPECT_EQ(camera->ShakeIntensity(), 3.0f);
}

// Counts the calls and messages a camera gets.
class CountingCamera : public engine::ComponentOf<CountingCamera, CharacterCamera> {
public:
    // Points at a counter owned by the test, so the count can still be read once the camera is
    // destroyed. It must be set before the first call, which dereferences it.
    int* calls = nullptr;
    void UpdateForCharacterMotor() override { ++*calls; }
    // Left empty so that only the motor's call is counted.
    void DeferUpdate() override {}
};

class TargetChangeListener : public engine::ComponentOf<TargetChangeListener> {
public:
    int messages = 0;
    // The message is matched by its name, so this string must stay the one the camera sends. The
    // listener sits on the camera's own node.
    TargetChangeListener() { RegisterMessage("OnTargetChange", &TargetChangeListener::OnTargetChange); }
    void OnTargetChange() { ++messages; }
};

TEST_F(ThirdPersonCameraTest, ANewTargetIsAnnouncedOnceByMessageAndCallback) {
    CharacterMotor* first = Spawn(glm::vec3(0.0f));
    CharacterMotor* second = Spawn(glm::vec3(4.0f, 0.0f, 0.0f));
    ThirdPersonCamera* camera = MakeCamera();
    auto* listener = camera->GetNode()->AddComponent<TargetChangeListener>();
    int callbacks = 0;
    camera->TargetChanged.Add([&] { ++callbacks; });

    // Three frames with the same target still give one announcement: a change is announced, not a
    // target held.
    camera->Target = first;
    Step(3);
    EXPECT_EQ(listener->messages, 1);
    EXPECT_EQ(callbacks, 1);
    camera->Target = second;
    Step(2);
    // Clearing the target is a change too, which makes the third message and callback.
    camera->Target = nullptr;
    Step();
    EXPECT_EQ(listener->messages, 3);
    EXPECT_EQ(callbacks, 3);
}

TEST_F(ThirdPersonCameraTest, TheMotorCallsTheAskingCameraOnceAfterItsLateUpdateAndNeverADestroyedOne) {
    CharacterMotor* motor = Spawn(glm::vec3(0.0f));
    int calls = 0;
    auto* camera = engine::Node::Create("Eye")->AddComponent<CountingCamera>();
    camera->calls = &calls;
    motor->AskForLateUpdate(camera);
    // Three frames, one call: the request is used up when served, so a camera that wants another
    // call must ask again.
    Step(3);
    EXPECT_EQ(calls, 1) << "one call per request";

    // A request pending while the battle stands still, then the camera goes.
    game::test::SetBattleRunning(false);
    // With the battle stopped the request is not served and stays open. The camera is then
    // destroyed before the battle resumes, so a motor that still called it would raise the count
    // to 2.
    motor->AskForLateUpdate(camera);
    Step();
    EXPECT_EQ(calls, 1);
    engine::Object::Destroy(camera->GetNode());
    Step();
    game::test::SetBattleRunning(true);
    Step(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(ThirdPersonCameraTest, StandingTheCameraSitsOverTheRightShoulderBehindTheCharacterAndTurnsWithIt) {
    CharacterMotor* motor = Spawn(glm::vec3(0.0f));
    ThirdPersonCamera* camera = Follow(motor);
    Step(240);
    EXPECT_EQ(camera->State(), "Default");
    // Right shoulder (0, 1.4, 0) plus the state's offset (0, 0.65, -5) in the view's yaw.
    ExpectNear(CameraPosition(camera), glm::vec3(0.0f, 2.05f, -5.0f), 0.02f);
    ExpectNear(camera->GetNode()->Forward(), glm::vec3(0.0f, 0.0f, 1.0f), 1e-3f);
    // The engine camera gets the state's 60 degrees after adapting them to the screen, so it is
    // compared with the adapted value and not with `StateFOV()`.
    EXPECT_NEAR(camera->SceneCamera()->fieldOfView, GameHelper::AdaptiveFov(60.0f), 0.01f);
    EXPECT_NEAR(camera->SceneCamera()->nearClipPlane, 0.5f, 1e-3f);

    motor->GetNode()->SetRotation(engine::Quat::Euler(0.0f, 90.0f, 0.0f));
    // Only the target yaw is set, so `Horizontal` has to turn there by itself during the 300
    // frames.
    camera->HorizontalTarget = 90.0f;
    Step(300);
    EXPECT_NEAR(camera->Horizontal, 90.0f, 0.05f);
    // Turned by yaw 90, the offset (0, 0.65, -5) becomes (-5, 0.65, 0); with the shoulder's 1.4
    // the height stays 2.05.
    ExpectNear(CameraPosition(camera), glm::vec3(-5.0f, 2.05f, 0.0f), 0.05f);
    ExpectNear(camera->GetNode()->Forward(), glm::vec3(1.0f, 0.0f, 0.0f), 1e-3f);
}

TEST_F(ThirdPersonCameraTest, OutOfCoverTheStateFollowsTheCharacter) {
    struct Case {
        const char* name;
        std::function<void(CharacterMotor*)> drive;  // each frame
        const char* state;
        float fov;
        float crosshair;
    };
    // Crouching wins over holding fire in the choice of state, yet the crosshair still shows.
    // "Aim" has the same 60 degrees as "Default", so there the state name and the crosshair tell
    // them apart.
    const std::vector<Case> cases = {
        {"standing", [](CharacterMotor*) {}, "Default", 60.0f, 0.0f},
        {"crouching", [](CharacterMotor* m) { m->InputCrouch(); }, "Crouch", 65.0f, 0.0f},
        {"crouching and holding fire",
         [](CharacterMotor* m) {
             m->InputCrouch();
             m->IsHoldFire = true;
         },
         "Crouch", 65.0f, 1.0f},
        {"holding fire", [](CharacterMotor* m) { m->IsHoldFire = true; }, "Aim", 60.0f, 1.0f},
        {"dead", [](CharacterMotor* m) { m->IsAlive = false; }, "Dead", 75.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh camera: a chosen state stays until another is picked, so one
        // camera used for all rows would carry the last row's state along.
        CharacterMotor* motor = Spawn(glm::vec3(0.0f));
        ThirdPersonCamera* camera = Follow(motor);
        Frames(120, [&] { c.drive(motor); });
        EXPECT_EQ(camera->State(), c.state);
        EXPECT_FLOAT_EQ(camera->StateFOV(), c.fov);
        // `StateFOV()` is the state's own value and matches at once, while the current one eases
        // toward it, hence the 120 frames and the tolerance.
        EXPECT_NEAR(camera->currentFieldOfView, c.fov, 0.01f);
        EXPECT_NEAR(camera->CrosshairAlpha(), c.crosshair, 0.01f);
        engine::Object::Destroy(camera->GetNode());
        engine::Object::Destroy(motor->GetNode());
        Step();
    }
}

TEST_F(ThirdPersonCameraTest, AStateOnceChosenStaysWhenNothingPicksAnother) {
    CharacterMotor* motor = Spawn(glm::vec3(0.0f));
    ThirdPersonCamera* camera = Follow(motor);
    Frames(30, [&] { motor->IsHoldFire = true; });
    EXPECT_EQ(camera->State(), "Aim");
    // Nothing but the fire flag changes. "Default" is what a new camera starts with, not a state
    // that standing brings back, so `State()` alone does not tell whether the character is aiming.
    motor->IsHoldFire = false;
    Step(30);
    EXPECT_EQ(camera->State(), "Aim") << "standing without aiming keeps the last look";
    EXPECT_NEAR(camera->CrosshairAlpha(), 0.0f, 0.01f) << "but hides the crosshair";
}

TEST_F(ThirdPersonCameraTest, ResetAimsAlongTheTargetYawAndStartsATwoSecondBlendWhileTheBattleRuns) {
    CharacterMotor* motor = Spawn(glm::vec3(0.0f));
    ThirdPersonCamera* camera = Follow(motor);
    Step(120);
    // Everything the reset should clear is made nonzero first, otherwise the zeros checked below
    // would prove nothing.
    camera->HorizontalPatch = camera->VerticalPatch = 5.0f;
    camera->HorizontalPatchTarget = camera->VerticalPatchTarget = 5.0f;
    camera->HorizontalOffset = camera->VerticalOffset = 7.0f;
    camera->HorizontalTarget = 90.0f;
    camera->Vertical = 0.0f;

    // The stopped battle comes first, while the values are still set: the 7 left in the offset
    // shows that the call changed nothing.
    game::test::SetBattleRunning(false);
    camera->Reset();
    EXPECT_EQ(camera->ResetDuration, 0.0f) << "outside a battle nothing resets";
    EXPECT_EQ(camera->HorizontalOffset, 7.0f);

    game::test::SetBattleRunning(true);
    camera->Reset();
    EXPECT_EQ(camera->ResetDuration, 2.0f);
    EXPECT_EQ(camera->HorizontalPatch, 0.0f);
    EXPECT_EQ(camera->VerticalPatchTarget, 0.0f);
    EXPECT_EQ(camera->HorizontalOffset, 0.0f);
    EXPECT_EQ(camera->VerticalOffset, 0.0f);
    // The aim point lies straight along +X (yaw 90) from where the view would sit.
    EXPECT_EQ(camera->AimPosition, camera->AimTargetPosition);
    EXPECT_EQ(camera->AimPosition, camera->lastAimTargetPosition);
    // The seat is up to 5 behind the character, so with yaw 90 the point lies near `AimDistance` -
    // 5; the tolerance of 6 covers that. The height is 1.4 + 0.65 = 2.05, as `Vertical` is 0 and
    // the aim is level.
    EXPECT_NEAR(camera->AimPosition.x, ThirdPersonCamera::AimDistance, 6.0f);
    EXPECT_NEAR(camera->AimPosition.z, 0.0f, 6.0f);
    EXPECT_NEAR(camera->AimPosition.y, 2.05f, 0.1f);

    // Sixty frames take one second off the two. The next 90 would take 1.5 more, but the time
    // stops at exactly 0 and does not go negative.
    Step(60);
    EXPECT_NEAR(camera->ResetDuration, 1.0f, 0.02f);
    Step(90);
    EXPECT_EQ(camera->ResetDuration, 0.0f);
}

TEST_F(ThirdPersonCameraTest, WithTheCentredCrosshairTheDragLimitsAreTheStateLimits) {
    CharacterMotor* motor = Spawn(glm::vec3(0.0f));
    ThirdPersonCamera* camera = Follow(motor);
    UserData::IsCenterCrosshair = true;
    Step(120);
    // In both limits x is the pitch and y the yaw.
    EXPECT_EQ(camera->MinAngle, glm::vec2(-45.0f, -65.0f));
    EXPECT_EQ(camera->MaxAngle, glm::vec2(45.0f, 65.0f));

    // Following only part of the drag (0.3 of the pitch, 0.35 of the yaw), the aim point must stay on the
    // screen: half the field of view over the part not followed.
    UserData::IsCenterCrosshair = false;
    Step(120);
    // The cast keeps this from being an integer division, which would drop the fraction of the
    // aspect.
    const float aspect = static_cast<float>(engine::Screen::Width()) / engine::Screen::Height();
    // Half of 60 degrees is 30, and 1 - 0.3 = 0.7 of the pitch is not followed, so the limit is 30
    // / 0.7, about 42.9 instead of 45. The yaw uses the half angle times the aspect, over 1 - 0.35
    // = 0.65.
    EXPECT_NEAR(camera->MaxAngle.x, 30.0f / 0.7f, 0.01f);
    EXPECT_NEAR(camera->MinAngle.x, -30.0f / 0.7f, 0.01f);
    EXPECT_NEAR(camera->MaxAngle.y, 30.0f * aspect / 0.65f, 0.01f);
    // The flag is static and outlives this test, so it is put back for those that run after it.
    // The checks above are `EXPECT`s, which let a failing run still get here.
    UserData::IsCenterCrosshair = true;
}

}  // namespace
}  // namespace game::test
