#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/nav/NavMeshPath.h"
#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;
class CharacterMotor;

/// A character's navigation movement: it walks the character's motor along a path to a destination by
/// feeding it one movement wish a frame and the path's corners (`CharacterMotor::NavPoints`, whose
/// second entry the motor steers to). The path comes from the active navmesh, or is the straight line
/// when there is none or it finds no way. The move ends within `StoppingDistance` of the destination,
/// when the motor dies, or when someone else empties the motor's corners (entering a cover does).
/// An avoidance step (`ToAvoidFrom`) overlays the move for 0.15 s. The AI's patrols, the approach test,
/// speeds by state and the remaining movement queries come with the AI work.
///
/// Template fields (component "AIMovement"): "StoppingDistance" (0.15, units, >= 0), "RollTriggerDistance"
/// (0: a run to a cover closer than this may start with a roll; 0 never rolls), "RollUnobstructedDistance"
/// (3: the free distance a roll direction needs).
class AIMovement : public engine::ComponentOf<AIMovement> {
public:
    float StoppingDistance = 0.15f;
    float RollTriggerDistance = 0.0f;
    float RollUnobstructedDistance = 3.0f;

    /// The offset a sprint was given (kept for the AI's cover runs).
    glm::vec3 SourceOffset{0.0f};

    /// The navigation movement of the actor's object, or null.
    static AIMovement* GetMovement(const Actor* actor);

    AIMovement();

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Update() override;

    /// Stores offset as the source offset and sprints (magnitude 2) along a path to destination; a new
    /// path is made only when destination lies more than 0.3 from the target of the move under way.
    void ToSprintTo(glm::vec3 destination, glm::vec3 offset);
    /// As ToSprintTo; then, when destination is more than 0.3 and less than `RollTriggerDistance` from the
    /// character's feet, rolls toward the first free direction within 30 degrees of it.
    void ToSprintToCover(glm::vec3 destination, glm::vec3 offset);
    /// Runs (magnitude 1) along a path to destination (also the message "ToRunTo"); a new path is made
    /// only when destination lies more than 0.3 from the target of the move under way.
    void ToRunTo(glm::vec3 destination);
    /// Ends the move under way.
    void Stop();
    /// Ends the move under way (also the message "ToStopMoving"); the rest of the AI's stop comes with
    /// the enemy AI.
    void ToStopMoving() { Stop(); }
    /// The path of the move under way (its corners; fewer than two when there is none).
    const engine::NavMeshPath& Path() const { return _path; }
    /// One avoidance step away from position: along own position - position (a random horizontal direction
    /// when closer than 0.1); when the navmesh blocks that way, away from the line through position along
    /// direction (or across it when the character stands on the line). The step lasts 0.15 s at speed and
    /// sets the motor's `IsAvoiding` meanwhile. False when no way was free.
    bool ToAvoidFrom(glm::vec3 position, glm::vec3 direction, float speed);

    /// An avoidance step is under way.
    bool IsAvoidingMover() const { return _isAvoidingMover; }
    /// The direction of the last avoidance step.
    glm::vec3 AvoidDirection() const { return _avoidDirection; }

    /// A move is under way.
    bool IsMoving() const { return _isMoving; }
    /// The destination of the move under way (or of the last one).
    glm::vec3 Destination() const { return _destination; }

private:
    void moveTo(glm::vec3 destination, float magnitude);
    /// True unless a navmesh ray from the own position to the own position + v is blocked (always true
    /// without a navmesh).
    bool canMoveInDirection(glm::vec3 v) const;
    void avoid(glm::vec3 direction, float speed);

    ComponentHandle<CharacterMotor> _motor;
    bool _isMoving = false;
    glm::vec3 _destination{0.0f};
    float _magnitude = 0.0f;
    engine::NavMeshPath _path;
    bool _isAvoidingMover = false;
    float _avoidingTimer = 0.0f;
    glm::vec3 _avoidDirection{0.0f};
};

}  // namespace game
