#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonController.h"
#include "game/ai/AIMovement.h"
#include "game/combat/CharacterGrenade.h"
#include "game/data/profile/UserData.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/menu/GameMenu.h"
#include "tests/game/actors/MotorWeaponsFixture.h"
#include "tests/game/actors/ScopeHud.h"

namespace game::test {

/// The player's controls on MotorWeaponsFixture's gunner: the template "Test/Player" adds the navigation
/// movement and the player's controller (called by hand, as the player input does: `WaitForUpdateCall`),
/// and the world has a main menu whose battle HUD holds a hidden scope image. Enemies are plain gunners
/// ("Test/Gunner") of the enemy group.
class PlayerFixture : public MotorWeaponsFixture {
protected:
    void SetUp() override {
        MotorWeaponsFixture::SetUp();
        UserData::IsAutoScope = true;
        CreateMenuWithScopeHud(menu, hud);
        RegisterGunner("Test/Player", weaponsController, [](engine::Node& root) {
            root.AddComponent<AIMovement>();
            root.AddComponent<ThirdPersonController>()->WaitForUpdateCall = true;
        });
    }

    void TearDown() override {
        UserData::IsAutoScope = true;
        MotorWeaponsFixture::TearDown();
    }

    /// Spawns the player (the world's current player) and lets it take its rifle in hand.
    CharacterMotor* SpawnPlayer(glm::vec3 position = glm::vec3(0.0f)) {
        CharacterMotor* motor = SpawnGunner(true, position, "Test/Player");
        controller = motor->GetNode()->GetComponent<ThirdPersonController>();
        Step(2);
        return motor;
    }

    /// An enemy gunner standing at position.
    CharacterMotor* SpawnEnemy(glm::vec3 position) { return SpawnGunner(false, position); }

    /// One frame as the player input runs the controller: the inputs are set, ManualUpdate, then the
    /// scope step with the finger's state; then the engine's frame.
    void ControllerFrame(bool fireReady = false, const std::function<void()>& inputs = {}) {
        if (inputs) inputs();
        controller->ManualUpdate();
        controller->UpdateScoping(fireReady);
        Step();
    }

    /// Aims the controller's inputs at a point (as the player input does each frame).
    void AimAt(glm::vec3 point) {
        controller->BodyTargetInput = point;
        controller->AimTargetInput = point;
    }

    float ScopeAlpha() const {
        engine::Image* image = hud->ImgScope.Get();
        return image->HasMaterialInstance() ? image->MaterialInstance().GetFloat("_Alpha") : 0.0f;
    }
    bool ScopeShown() const { return hud->ImgScope->GetNode()->ActiveSelf(); }

    GameMenu* menu = nullptr;
    BattleHUDPanel* hud = nullptr;
    ThirdPersonController* controller = nullptr;
};

}  // namespace game::test
