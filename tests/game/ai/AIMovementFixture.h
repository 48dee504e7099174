#pragma once

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "engine/nav/NavMeshSurface.h"
#include "game/ai/AIMovement.h"
#include "tests/game/actors/MotorFixture.h"

namespace game::test {

/// Writes down the reports an AI movement sends to its object.
class MovementReports : public engine::ComponentOf<MovementReports> {
public:
    int moving = 0;
    int stopping = 0;
    int moveFromFails = 0;
    int circleFails = 0;
    std::vector<glm::vec3> unreachable;
    std::vector<glm::vec3> directions;

    MovementReports() {
        RegisterMessage("OnMoving", &MovementReports::OnMoving);
        RegisterMessage("OnStopMoving", &MovementReports::OnStopMoving);
        RegisterMessage("OnMoveFromFail", &MovementReports::OnMoveFromFail);
        RegisterMessage("OnCircleFail", &MovementReports::OnCircleFail);
        RegisterMessage("OnPositionUnreachable", &MovementReports::OnPositionUnreachable);
        RegisterMessage("OnWalkDirection", &MovementReports::OnWalkDirection);
    }
    void OnMoving() { ++moving; }
    void OnStopMoving() { ++stopping; }
    void OnMoveFromFail() { ++moveFromFails; }
    void OnCircleFail() { ++circleFails; }
    void OnPositionUnreachable(glm::vec3 target) { unreachable.push_back(target); }
    void OnWalkDirection(glm::vec3 direction) { directions.push_back(direction); }
};

/// The motor fixture's flat ground with walkers: the mover template with an AI movement and a recorder
/// of its reports ("Test/Walker"). `Navmesh` builds a navmesh over the static colliders made so far
/// (agent radius 0.3, like the walkers' capsules).
class AIMovementFixture : public MotorFixture {
protected:
    void SetUp() override {
        MotorFixture::SetUp();
        RegisterMover("Test/Walker", controller, [](engine::Node& root) {
            root.AddComponent<AIMovement>();
            root.AddComponent<MovementReports>();
        });
    }

    AIMovement* Walker(glm::vec3 position, int side = 3, bool aggressive = true) {
        CharacterMotor* motor = Spawn(position, "Test/Walker");
        Actor* actor = motor->Actor();
        actor->Side = side;
        actor->IsAggressive = aggressive;
        return motor->GetNode()->GetComponent<AIMovement>();
    }

    static MovementReports* Reports(AIMovement* movement) {
        return movement->GetNode()->GetComponent<MovementReports>();
    }
    static CharacterMotor* MotorOf(AIMovement* movement) {
        return movement->GetNode()->GetComponent<CharacterMotor>();
    }
    static glm::vec3 At(AIMovement* movement) { return movement->GetNode()->Position(); }

    static void Navmesh() {
        auto* surface = engine::Node::Create("Navmesh")->AddComponent<engine::NavMeshSurface>();
        surface->Settings().agentRadius = 0.3f;
        ASSERT_TRUE(surface->Build());
    }

    /// Steps until the movement's mode is none (at most frames); the frames stepped.
    int StepUntilStopped(AIMovement* movement, int frames) {
        int stepped = 0;
        while (stepped < frames && movement->CurrentMode() != AIMovement::Mode::none) {
            Step();
            ++stepped;
        }
        return stepped;
    }

    static float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec3(a.x - b.x, 0.0f, a.z - b.z)); }
};

}  // namespace game::test
