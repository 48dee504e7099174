#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/template/TemplateLibrary.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/boot/GameplayComponentTypes.h"
#include "tests/game/actors/MotorCoverFixture.h"

namespace game::test {

/// A motor battle beside covers with the shipped battle camera "ScenePrefabs/SceneCamera" instantiated
/// as the battle world does.
class ThirdPersonCameraFixture : public MotorCoverFixture {
protected:
    void SetUp() override {
        MotorCoverFixture::SetUp();
        GameplayComponentTypes::Register();
    }

    /// The camera object from the shipped template, at the origin (not following anything yet).
    ThirdPersonCamera* MakeCamera(glm::vec3 position = glm::vec3(0.0f)) {
        engine::Node* node =
            engine::TemplateLibrary::Instantiate("ScenePrefabs/SceneCamera", position, glm::quat(1, 0, 0, 0));
        EXPECT_NE(node, nullptr);
        return node ? node->GetComponent<ThirdPersonCamera>() : nullptr;
    }

    /// A camera following the character, its yaw the character's (as the world sets it).
    ThirdPersonCamera* Follow(CharacterMotor* motor) {
        ThirdPersonCamera* camera = MakeCamera();
        camera->Target = motor;
        const float yaw = engine::Quat::ToEuler(motor->GetNode()->Rotation()).y;
        camera->Horizontal = camera->HorizontalTarget = yaw;
        return camera;
    }

    static glm::vec3 CameraPosition(const ThirdPersonCamera* camera) { return camera->GetNode()->Position(); }
};

}  // namespace game::test
