#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody.h"
#include "game/ai/HelicopterController.h"
#include "tests/game/actors/MotorWeaponsFixture.h"
#include "tests/game/ai/tasks/TaskFixture.h"

namespace game::test {

/// The task fixture's flat ground with helicopters: "Test/Helicopter" is an armed character (the gunner's
/// rifle) whose body falls under gravity and turns only about the vertical, its motor leaving the body to
/// a HelicopterController with an engine sound and a resting engine force of 8. `Helicopter(position)`
/// spawns one as an enemy, its engine off unless given a force.
class HelicopterFixture : public TaskFixture {
protected:
    void SetUp() override {
        TaskFixture::SetUp();
        weapons = Controller(WeaponsController(), "Test/Weapons");
        RegisterMover("Test/Helicopter", weapons, [](engine::Node& root) {
            auto* body = root.GetComponent<engine::RigidBody>();
            body->SetUseGravity(true);
            body->SetFreezeRotation(false);
            body->SetConstraints(engine::kFreezeRotationX | engine::kFreezeRotationZ);
            body->SetDrag(1.0f);
            body->SetAngularDrag(3.0f);
            auto* motor = root.GetComponent<CharacterMotor>();
            motor->IsCustomController = true;
            motor->Gravity = 0.0f;
            AddGunnerParts(root);
            auto* sound = engine::Node::Create("Engine", &root)->AddComponent<engine::AudioSource>();
            auto* controller = root.AddComponent<HelicopterController>();
            controller->HelicopterSound = sound;
            controller->HelicopterModel = body;
            controller->Load({{"EngineForce", 8.0}});
        });
    }

    HelicopterController* Helicopter(glm::vec3 position, float engineForce = 0.0f) {
        CharacterMotor* motor = Spawn(position, "Test/Helicopter");
        if (!motor) return nullptr;
        motor->Actor()->GroupId = Layers::GroupEnemyId;
        motor->Actor()->Side = 2;
        ArmGunner(motor);
        auto* controller = motor->GetNode()->GetComponent<HelicopterController>();
        controller->SetEngineForce(engineForce);
        return controller;
    }

    static CharacterMotor* MotorOf(HelicopterController* helicopter) {
        return helicopter->GetNode()->GetComponent<CharacterMotor>();
    }
    static engine::AudioSource* Sound(HelicopterController* helicopter) {
        return helicopter->HelicopterSound.Get();
    }

    /// Steps frames for the given game seconds.
    void Seconds(float seconds) { Frame(static_cast<int>(seconds * 60.0f + 0.5f)); }

    std::shared_ptr<const engine::AnimatorController> weapons;
};

}  // namespace game::test
