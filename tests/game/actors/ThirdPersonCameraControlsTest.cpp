// The battle camera following a player whose controller runs as the player input drives it: scenery
// between the head and the camera, the automatic zoom of a scoped gun, the scope view, and the mirrored
// corner look.

#include <gtest/gtest.h>

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/LayerMask.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/actors/ThirdPersonController.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/Cover.h"
#include "game/combat/Gun.h"
#include "game/data/profile/UserData.h"
#include "tests/game/actors/MotorWeaponsFixture.h"
#include "tests/game/actors/ThirdPersonCameraFixture.h"

namespace game::test {
namespace {

/// The player "Test/CameraPlayer": the cover motor's controller with the weapons' "Gun" layer, a gun of
/// the given kind and scope id in hand, and a controller run only when the test calls it (as the player
/// input does; the input itself is held off by its disabler).
class ThirdPersonCameraControlsTest : public ThirdPersonCameraFixture {
protected:
    void SetUp() override {
        ThirdPersonCameraFixture::SetUp();
        nlohmann::json json = CoverController();
        json["layers"][1] = GunLayer();
        playerController = Controller(json, "Test/CameraPlayer");
        UserData::IsAutoScope = true;
    }
    void TearDown() override {
        UserData::IsAutoScope = true;
        ThirdPersonCameraFixture::TearDown();
    }

    CharacterMotor* SpawnPlayer(glm::vec3 position, WeaponType type = WeaponType::Rifle, int scopeId = 0) {
        const std::string path = "Test/CameraPlayer" + std::to_string(++players);
        RegisterMover(path, playerController, [type, scopeId](engine::Node& root) {
            engine::Node* item = engine::Node::Create("Gun", &root);
            item->SetLocalPosition(glm::vec3(0.2f, 1.4f, 0.3f));
            auto* gun = item->AddComponent<Gun>();
            gun->Type = type;
            gun->ScopeId = scopeId;
            engine::Node* aim = engine::Node::Create("Aim", item);
            aim->SetLocalPosition(glm::vec3(0.0f, 0.0f, 0.5f));
            gun->Aim = aim;
            engine::Node* sight = engine::Node::Create("Center", item);
            sight->SetLocalPosition(glm::vec3(0.0f, 0.1f, 0.0f));
            gun->Scope = sight;
            gun->FireOnKeyUp = type == WeaponType::Sniper;
            root.GetComponent<CharacterMotor>()->Weapon.RightItem = item;
            root.AddComponent<ThirdPersonController>()->WaitForUpdateCall = true;
            // The test drives the controller itself: the input only holds the drag angles.
            root.AddComponent<ThirdPersonInput>()->Disabler = engine::Node::Create("Disabler", &root);
        });
        engine::Node* node =
            GamePoolManager::Instance().Spawn(path, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        Actor* actor = node->GetComponent<Actor>();
        actor->GroupId = 0;
        world->CurrentPlayer = actor;
        actor->Init(std::make_shared<ActorInfo>());
        controller = node->GetComponent<ThirdPersonController>();
        return node->GetComponent<CharacterMotor>();
    }

    /// Frames as the player input runs the controller: aim straight ahead, fire held or not (a gun that
    /// fires on release gets the release), the scope overlay step after the controller's.
    void Drive(CharacterMotor* motor, bool fire, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            const glm::vec3 ahead = motor->GetNode()->Position() + glm::vec3(0.0f, 1.4f, 30.0f);
            controller->BodyTargetInput = ahead;
            controller->AimTargetInput = ahead;
            controller->FireInput = fire && !controller->FireOnKeyUp();
            if (!controller->FireUpInput) controller->FireUpInput = firing && !fire;
            firing = fire;
            controller->ManualUpdate();
            controller->UpdateScoping(fire);
            Step();
        }
    }

    std::shared_ptr<const engine::AnimatorController> playerController;
    ThirdPersonController* controller = nullptr;
    bool firing = false;
    int players = 0;
};

TEST_F(ThirdPersonCameraControlsTest, SceneryBetweenTheHeadAndTheCameraPullsTheCameraInFrontOfIt) {
    struct Case {
        const char* name;
        bool wall;         // a wall 3 behind the character
        bool ownCollider;  // the character carries scenery-layer parts behind its back
        bool avoid;        // AvoidObstacles
        float z;           // where the camera ends
    };
    const std::vector<Case> cases = {
        {"open ground", false, false, true, -5.0f},
        {"a wall behind", true, false, true, -2.9f},
        {"its own parts behind", false, true, true, -5.0f},
        {"a wall, not avoided", true, false, false, -5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Node* wall =
            c.wall ? Box("Wall", glm::vec3(0.0f, 2.0f, -3.0f), glm::vec3(6.0f, 4.0f, 0.2f)) : nullptr;
        CharacterMotor* motor = SpawnPlayer(glm::vec3(0.0f));
        if (c.ownCollider) {
            engine::Node* pack = engine::Node::Create("Pack", motor->GetNode());
            pack->SetLayer(engine::LayerMask::NameToLayer("Ground"));
            pack->SetLocalPosition(glm::vec3(0.0f, 1.8f, -1.5f));
            pack->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(2.0f, 2.0f, 0.3f));
        }
        ThirdPersonCamera* camera = Follow(motor);
        camera->AvoidObstacles = c.avoid;
        Step(240);
        EXPECT_NEAR(CameraPosition(camera).z, c.z, 0.05f);
        EXPECT_NEAR(CameraPosition(camera).x, 0.0f, 0.05f);
        if (wall) engine::Object::Destroy(wall);
        engine::Object::Destroy(camera->GetNode());
        engine::Object::Destroy(motor->GetNode());
        Step();
    }
}

TEST_F(ThirdPersonCameraControlsTest, HoldingFireWithAZoomSightZoomsOnlyWithAutomaticScopeOn) {
    for (bool autoScope : {true, false}) {
        SCOPED_TRACE(autoScope ? "automatic scope on" : "automatic scope off");
        UserData::IsAutoScope = autoScope;
        CharacterMotor* motor = SpawnPlayer(glm::vec3(0.0f), WeaponType::Rifle, 1);  // zoom sight, 45 degrees
        ThirdPersonCamera* camera = Follow(motor);
        Drive(motor, false, 30);
        Drive(motor, true, 90);
        EXPECT_EQ(controller->ZoomInput, autoScope);
        EXPECT_EQ(controller->IsZooming(), autoScope);
        EXPECT_FALSE(controller->IsScoping());
        EXPECT_EQ(camera->State(), "Aim");
        EXPECT_FLOAT_EQ(camera->StateFOV(), autoScope ? 45.0f : 60.0f);
        EXPECT_NEAR(camera->currentFieldOfView, autoScope ? 45.0f : 60.0f, 0.05f);

        // Letting go ends the zoom; the camera returns.
        Drive(motor, false, 2);
        EXPECT_FALSE(controller->ZoomInput);
        Drive(motor, false, 120);
        EXPECT_NEAR(camera->currentFieldOfView, 60.0f, 0.05f);
        engine::Object::Destroy(camera->GetNode());
        engine::Object::Destroy(motor->GetNode());
        Step();
    }
}

TEST_F(ThirdPersonCameraControlsTest, ASniperScopeIsLookedThroughOnlyPastTheOverlayDelayHidingTheCharacter) {
    for (bool autoScope : {true, false}) {
        SCOPED_TRACE(autoScope ? "automatic scope on" : "automatic scope off");
        UserData::IsAutoScope = autoScope;
        Cover* cover = LowCover("Low", glm::vec3(0.0f));
        Step();
        CharacterMotor* motor = SpawnPlayer(Behind(cover), WeaponType::Sniper, 8);  // a scope, 15 degrees
        ThirdPersonCamera* camera = Follow(motor);
        camera->Horizontal = camera->HorizontalTarget = 0.0f;
        Drive(motor, false, 30);
        ASSERT_TRUE(motor->IsInLowCover());
        // Something under the crosshair: the overlay runs while fire is held.
        engine::Node* target = engine::Node::Create("Target");
        controller->CurrentAimedObject = target;

        int hiddenFrom = -1;
        for (int frame = 0; frame < 60; ++frame) {
            Drive(motor, true);
            if (motor->IsInvisible && hiddenFrom < 0) hiddenFrom = frame;
            if (frame < 18) {
                EXPECT_FALSE(controller->ScopeInput) << "not before 0.35 s of overlay";
            }
        }
        if (!autoScope) {
            EXPECT_FALSE(controller->IsScoping());
            EXPECT_EQ(hiddenFrom, -1);
            EXPECT_NE(camera->State(), "LowCoverScope");
        } else {
            EXPECT_EQ(camera->State(), "LowCoverScope");
            EXPECT_TRUE(controller->ScopeInput);
            EXPECT_GE(hiddenFrom, 20);
            EXPECT_LE(hiddenFrom, 24);
            EXPECT_TRUE(motor->IsInvisible);
            EXPECT_NEAR(camera->StateFOV(), 15.0f, 1e-3f);
            // The shot on release; the view through the scope ends and, out of tall cover, the character
            // shows again.
            Drive(motor, false, 60);
            EXPECT_FALSE(controller->ScopeInput);
            EXPECT_FALSE(motor->IsInvisible);
        }
        controller->CurrentAimedObject = nullptr;
        for (engine::Node* node : {camera->GetNode(), motor->GetNode(), cover->GetNode(), target})
            engine::Object::Destroy(node);
        Step();
    }
}

TEST_F(ThirdPersonCameraControlsTest, AtTheOpenLeftCornerOfATallCoverTheCornerLookIsMirrored) {
    Cover* cover = TallCover("Tall", glm::vec3(0.0f));
    Step();
    CharacterMotor* motor = SpawnPlayer(Behind(cover, -1.6f));
    ThirdPersonCamera* camera = Follow(motor);
    camera->Horizontal = camera->HorizontalTarget = 0.0f;
    Drive(motor, false, 240);
    ASSERT_TRUE(motor->IsInTallCover());
    ASSERT_TRUE(motor->IsByAnOpenLeftCorner());
    EXPECT_EQ(camera->State(), "Corner");
    // The mirrored corner offset (-1.35, 0.65, -5) from the left shoulder: the camera looks past the
    // corner from the character's left.
    const glm::vec3 local = CameraPosition(camera) - motor->GetNode()->Position();
    EXPECT_NEAR(local.x, -1.35f, 0.1f);
    EXPECT_NEAR(local.z, -5.0f, 0.1f);
}

TEST_F(ThirdPersonCameraControlsTest, RunningBetweenCoversTurnsTheViewTowardTheRunAndLetsTheDragGo) {
    struct Case {
        const char* name;
        bool toNextCover;  // the actor runs on to the next cover: the view follows the run itself
        bool moving;
        float yaw;  // where HorizontalTarget ends
    };
    // The view starts looking along +X from behind the character; the character runs along +Z.
    const std::vector<Case> cases = {
        {"standing", false, false, 90.0f},
        {"running on to the next cover", true, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterMotor* motor = SpawnPlayer(glm::vec3(0.0f));
        ThirdPersonCamera* camera = Follow(motor);
        camera->Horizontal = camera->HorizontalTarget = 90.0f;
        Step(120);
        ThirdPersonInput* input = motor->Actor()->Input.Get();
        ASSERT_NE(input, nullptr);
        input->FireAngles = glm::vec3(10.0f, 20.0f, 0.0f);
        motor->Actor()->IsMoveToNextCover = c.toNextCover;
        Frames(180, [&] {
            if (c.moving) motor->InputMovement(CharacterMovement(glm::vec3(0.0f, 0.0f, 1.0f), 1.0f));
        });
        EXPECT_NEAR(engine::Mathf::DeltaAngle(c.yaw, camera->HorizontalTarget), 0.0f, 2.0f);
        if (c.moving) {
            EXPECT_LT(glm::length(input->FireAngles), 0.05f);
            EXPECT_NEAR(camera->HorizontalOffset, input->FireAngles.y, 1e-4f) << "the view reads the angles";
        } else {
            EXPECT_EQ(input->FireAngles, glm::vec3(10.0f, 20.0f, 0.0f));
        }
        engine::Object::Destroy(camera->GetNode());
        engine::Object::Destroy(motor->GetNode());
        Step();
    }
}

}  // namespace
}  // namespace game::test
