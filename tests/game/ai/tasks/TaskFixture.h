#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "game/ai/tasks/AITasks.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/core/Layers.h"
#include "tests/game/ai/AIMovementFixture.h"

namespace game::test {

/// Writes down how the runs of the task under test end: the graph a TaskFixture builds sends
/// "OnTaskSuccess" or "OnTaskFailure" to the agent's node when the task's run ends, with the frame.
class TaskOutcomes : public engine::ComponentOf<TaskOutcomes> {
public:
    std::vector<bool> ends;   ///< true for success, in order
    std::vector<int> frames;  ///< the fixture's frame count at each end

    TaskOutcomes() {
        RegisterMessage("OnTaskSuccess", &TaskOutcomes::OnTaskSuccess);
        RegisterMessage("OnTaskFailure", &TaskOutcomes::OnTaskFailure);
    }
    void OnTaskSuccess() { record(true); }
    void OnTaskFailure() { record(false); }
    int* frameCounter = nullptr;

private:
    void record(bool success) {
        ends.push_back(success);
        frames.push_back(frameCounter ? *frameCounter : 0);
    }
};

/// Runs one of the game's tasks on a character through the real graph runtime, on the AI movement
/// fixture's flat ground. `RunTask(motor, "Fire", settings)` gives the character a graph owner on its
/// motor's common blackboard whose tree runs the task once (no repeat) and reports its end to a
/// TaskOutcomes; `Frame()` steps one frame (the graph ticks in the frame's update, the motor consumes its
/// wishes in the late update). The blackboard variable "Target" (a "CharacterMotor") is declared in every
/// such graph, so `{"TargetMotor": {"link": "Target"}}` shares it; `SetTarget` writes it.
/// Characters from `Agent()` are enemies (group 2) with AI movement; `Player()` is the world's player.
class TaskFixture : public AIMovementFixture {
protected:
    void SetUp() override {
        AIMovementFixture::SetUp();
        AITasks::Register();
    }

    void TearDown() override {
        engine::GraphLibrary::Clear();
        AIMovementFixture::TearDown();
    }

    /// An enemy-side character with AI movement at the position.
    CharacterMotor* Agent(glm::vec3 position = glm::vec3(0.0f)) {
        CharacterMotor* motor = Spawn(position, "Test/Walker");
        motor->Actor()->GroupId = Layers::GroupEnemyId;
        motor->Actor()->Side = 2;
        return motor;
    }

    /// The world's player (group 1, side 1) at the position.
    CharacterMotor* Player(glm::vec3 position) {
        CharacterMotor* motor = Spawn(position, "Test/Walker");
        motor->Actor()->GroupId = 1;
        motor->Actor()->Side = 1;
        world->CurrentPlayer = motor->Actor();
        return motor;
    }

    /// The graph around the task: a selector whose first branch runs the task, then reports success;
    /// its second branch reports failure. Extra blackboard variables may be added to `blackboard`.
    static nlohmann::json TaskGraph(const std::string& type, nlohmann::json settings,
                                    nlohmann::json blackboard = nlohmann::json::object(), bool invert = false) {
        blackboard["Target"] = {{"type", "CharacterMotor"}};
        nlohmann::json task = {{"type", type}, {"settings", std::move(settings)}};
        if (invert) task["invert"] = true;
        auto report = [](const char* message) {
            return nlohmann::json{{"type", "SendMessage"}, {"settings", {{"message", message}}}};
        };
        return {{"kind", "BehaviourTree"},
                {"repeat", false},
                {"blackboard", std::move(blackboard)},
                {"root",
                 {{"type", "Selector"},
                  {"children",
                   {{{"type", "Sequence"}, {"children", {task, report("OnTaskSuccess")}}},
                    report("OnTaskFailure")}}}}};
    }

    /// Registers the graph under a fresh name and runs it on the character (started now, ticked by the
    /// frames); the outcomes land in the character's TaskOutcomes.
    engine::GraphOwner* RunGraph(CharacterMotor* motor, const nlohmann::json& graph) {
        const std::string name = "Test/TaskGraph" + std::to_string(++graphs);
        engine::GraphLibrary::Register(name, graph);
        engine::Node* node = motor->GetNode();
        if (!node->GetComponent<TaskOutcomes>()) node->AddComponent<TaskOutcomes>()->frameCounter = &frame;
        auto* owner = node->AddComponent<engine::GraphOwner>();
        owner->SetBlackboard(motor->CommonBlackboard.Get());
        owner->SetStartOnStart(false);
        EXPECT_TRUE(owner->SetGraph(name));
        EXPECT_TRUE(owner->StartBehaviour());
        return owner;
    }

    engine::GraphOwner* RunTask(CharacterMotor* motor, const std::string& type, nlohmann::json settings,
                                nlohmann::json blackboard = nlohmann::json::object(), bool invert = false) {
        return RunGraph(motor, TaskGraph(type, std::move(settings), std::move(blackboard), invert));
    }

    /// Writes the shared "Target" variable of the character's blackboard.
    static void SetTarget(CharacterMotor* motor, CharacterMotor* target) {
        motor->CommonBlackboard->SetValue<MotorHandle>("Target", MotorHandle(target));
    }
    static CharacterMotor* TargetOf(CharacterMotor* motor) {
        return motor->CommonBlackboard->GetValue<MotorHandle>("Target").Get();
    }

    /// One frame; counts the frames since the test began.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            Step();
        }
    }

    static TaskOutcomes* Outcomes(CharacterMotor* motor) {
        return motor->GetNode()->GetComponent<TaskOutcomes>();
    }
    /// The runs ended so far: "" while none, else "S", "F" per end ("SF").
    static std::string Ends(CharacterMotor* motor) {
        std::string text;
        if (TaskOutcomes* outcomes = Outcomes(motor))
            for (bool success : outcomes->ends) text += success ? 'S' : 'F';
        return text;
    }

    int frame = 0;
    int graphs = 0;
};

}  // namespace game::test
