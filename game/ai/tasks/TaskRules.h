#pragma once

#include <vector>

#include "engine/ai/BBParameter.h"
#include "engine/scene/Handle.h"

namespace engine {
class Node;
}

namespace game {

class AIMovement;
class CharacterMotor;

/// The blackboard value of a character: a weak handle to its motor (blackboard type "CharacterMotor").
using MotorHandle = engine::Handle<CharacterMotor>;
/// A task parameter holding or linking a character (most often the shared "TargetMotor").
using MotorParam = engine::BBParameter<MotorHandle>;
/// The blackboard value of a list of scene objects (blackboard type "NodeList").
using NodeList = std::vector<engine::Handle<engine::Node>>;

/// The rules several families of the graphs' tasks share, so that each states them once.
class TaskRules {
public:
    /// Turn speed of a body turn when the task has no setting of its own.
    static constexpr float BodyTurnSpeed = 8.0f;

    /// Game time now, in seconds (the clock every task reads).
    static float Now();
    /// The target's motor when the parameter is set, not empty and its motor still exists; else null.
    static CharacterMotor* Target(const MotorParam& target);
    /// A valid target: set, not empty, and the target's motor is alive.
    static bool IsValidTarget(const MotorParam& target);
    /// The agent's actor belongs to the enemy group.
    static bool IsEnemySide(const CharacterMotor& agent);
    /// The seconds the time-slow fire delay adds to a run: StaticDatas.TimeSlowFireDelay when the task
    /// uses it, the agent is not the player and the battle buffs have TimeSlow on; else 0.
    static float TimeSlowFireDelay(const CharacterMotor& agent, bool useFireDelay);
    /// With no weapon in the hands: grab it, finish the equip and mark the motor equipped, at once.
    static void ReadyWeapon(CharacterMotor& agent);
    /// The agent's AI locomotion component (null when its node has none).
    static AIMovement* Movement(const CharacterMotor& agent);
    /// A search or sight distance capped by the agent's sight: with an AISight on the agent's node, the
    /// smaller of distance and its Distance after the area markers (Actor.GetViewDistance, alerted or not).
    static float SightDistance(const CharacterMotor& agent, float distance);
};

}  // namespace game
