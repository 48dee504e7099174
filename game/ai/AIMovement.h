#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <span>

#include "engine/nav/NavMeshPath.h"
#include "game/actors/ComponentHandle.h"
#include "game/ai/AIBase.h"

namespace engine {
class NavMeshObstacle;
}

namespace game {

class Actor;
class CharacterMotor;

/// The locomotion of every AI-driven character (the player's carries one too, for its cover switch and
/// its run to an exit point). Orders (running to a point, walking away from a threat, circling it, a
/// direction for a moment) become one movement command a frame for the motor (`InputMovement`); a move
/// to a point follows a navmesh path of at most 64 corners and hands the motor the segment under way
/// (`NavPoints`). Other actors that walk into the character make it step aside for 0.15 s, a sprint to a
/// near cover or away from a near threat starts with a roll, and progress is reported to the own object
/// by the messages "OnWalkDirection" (the new walking direction), "OnMoving", "OnStopMoving",
/// "OnPositionUnreachable" (the target a path does not reach, once per computed path), "OnMoveFromFail"
/// and "OnCircleFail". Without a navmesh every path is invalid: the character walks straight at its
/// target and nothing is reported unreachable. Nothing runs while the battle world is missing or
/// suspended; the order in force resumes afterwards. A missing motor, actor or obstacle is never an error.
/// While enabled the movement is its actor's (`GetMovement`; a second one of the same actor is not
/// registered, and disabling it leaves the first one's entry alone); disabled, it stops and forgets its
/// step aside, crouch and escape, so a character back from the pool starts afresh.
///
/// Template fields (component "AIMovement"; a negative value keeps the default with a warning naming the
/// template and the field): "RollTriggerDistance" (2: a roll is considered only when the cover point or
/// the threat is closer than this), "RollUnobstructedDistance" (4: the free corridor a roll toward a cover
/// needs), "CircleDelay" (2 s standing still before circling the other way), "ObstructionRadius" (1.5:
/// the reach within which other actors are checked for a head-on approach), "maxDistanceToPath" (0.75:
/// farther from the segment under way counts as off the path), "StoppingDistance" (0: a move to a point
/// ends, where the character stands and with a zero command, once it is no farther than this from the
/// point; at 0, or when it is below a quarter of the body radius, the move ends placed exactly on the
/// point instead; the player's template stops 0.15 short of its cover points).
class AIMovement : public AIBase<AIMovement> {
public:
    enum class Mode { none = 0, inDirection = 1, toPosition = 2, fromPosition = 3, circle = 4 };

    /// Corners the path buffer holds (a computed path keeps at most one less, the own position may lead).
    static constexpr int PathCapacity = 64;

    float RollTriggerDistance = 2.0f;
    float RollUnobstructedDistance = 4.0f;
    float CircleDelay = 2.0f;
    float ObstructionRadius = 1.5f;
    float maxDistanceToPath = 0.75f;
    float StoppingDistance = 0.0f;

    /// The enabled movement of the actor, or null.
    static AIMovement* GetMovement(const Actor* actor);

    AIMovement();

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // --- orders (the one-argument and argument-less ones are also messages of the same name) ---
    /// Walks (0.5) or runs (1) along a path to destination; a destination within 0.3 of the current target
    /// keeps the path under way and changes only the speed.
    void ToWalkTo(glm::vec3 destination);
    void ToRunTo(glm::vec3 destination);
    /// Sprints (2) to destination, the next path starting at the own position + offset.
    void ToSprintTo(glm::vec3 destination, glm::vec3 offset);
    /// As ToSprintTo; a destination more than 0.3 and less than `RollTriggerDistance` away starts with a
    /// roll toward the first free direction within 30 degrees of it.
    void ToSprintToCover(glm::vec3 destination, glm::vec3 offset);
    /// Moves along direction at 0.5, 1 or 2 for 0.3 s (an order renewed in time goes on).
    void ToWalkInDirection(glm::vec3 direction);
    void ToRunInDirection(glm::vec3 direction);
    void ToSprintInDirection(glm::vec3 direction);
    /// Walks away from the threat, sidestepping when the way back is blocked.
    void ToWalkFrom(glm::vec3 threat);
    void ToRunFrom(glm::vec3 threat);
    /// Rolls away from a threat closer than `RollTriggerDistance`, then walks away from it.
    void ToSprintFrom(glm::vec3 threat);
    /// Walks away from the threat for 3 frames, then stops.
    void ToKeepSprintingFrom(glm::vec3 threat);
    /// Circles the threat, starting on the side a cover near it suggests.
    void ToCircle(glm::vec3 threat);
    /// Ends the order in force.
    void ToStopMoving();
    /// The same as ToStopMoving, for the callers that stop a character's movement directly.
    void Stop() { ToStopMoving(); }
    void ToCrouch() { _isCrouching = true; }
    void ToStopCrouching() { _isCrouching = false; }
    /// One avoidance step away from position: along own position - position (a random horizontal direction
    /// when closer than 0.1); when the navmesh blocks that way, away from the line through position along
    /// direction (or across it when the character stands on the line). The step lasts 0.15 s at speed and
    /// sets the motor's `IsAvoiding` meanwhile. False when no way was free.
    bool ToAvoidFrom(glm::vec3 position, glm::vec3 direction, float speed);
    /// While walking away from or circling a threat, the threat moved here.
    void OnThreatPosition(glm::vec3 position);

    // --- queries ---
    /// The target of a move to a point, else the own position.
    glm::vec3 Destination() const;
    /// The last computed navmesh path (its corners; invalid without a navmesh).
    const engine::NavMeshPath& Path() const { return _path; }
    /// The last announced walking direction.
    glm::vec3 CurrentMoveDirection() const { return _direction; }
    Mode CurrentMode() const { return _mode; }
    /// The corners the move follows (the own position may lead) and the one the segment under way
    /// starts at.
    std::span<const glm::vec3> PathPoints() const {
        return std::span<const glm::vec3>(_pathPoints.data(), static_cast<size_t>(_pathLength));
    }
    int PathIndex() const { return _currentPathIndex; }
    /// Something moved the character in its last frame.
    bool IsMoving() const { return _isMoving; }
    /// An avoidance step is under way, and its direction.
    bool IsAvoidingMover() const { return _isAvoidingMover; }
    glm::vec3 AvoidDirection() const { return _avoidDirection; }

private:
    enum class Approach { avoiding, still, moving };

    void moveTo(glm::vec3 destination, float speed);
    void setMode(Mode mode);
    void updateDirection(glm::vec3 v, bool force);
    /// True unless a navmesh ray from the own position to the own position + v is blocked (always true
    /// without a navmesh).
    bool canMoveInDirection(glm::vec3 v) const;
    void move(glm::vec3 direction, float speed, bool noPath = false);
    void command(glm::vec3 direction, float speed);
    void updatePath();
    bool checkIncomingCollisions(glm::vec3 ownMovement, float speed);
    void avoid(glm::vec3 direction, float speed);
    void obstacle(bool on);
    bool isPlayer() const;
    float bodyRadius() const;

    void updateInDirection();
    void updateToPosition(glm::vec3 t, glm::vec3 u);
    void updateFromPosition(glm::vec3 u, glm::vec3 a);
    void updateCircle(glm::vec3 a);
    void setNavPoints(glm::vec3 from, glm::vec3 to);
    void clearNavPoints();

    ComponentHandle<CharacterMotor> _motor;
    ComponentHandle<Actor> _actor;
    ComponentHandle<engine::NavMeshObstacle> _obstacle;
    /// The actor this movement registered for (its own entry only is removed).
    const Actor* _registeredFor = nullptr;

    Mode _mode = Mode::none;
    glm::vec3 _target{0.0f};
    glm::vec3 _srcOffset{0.0f};
    float _speed = 1.0f;
    float _inDirectionLeft = 0.0f;
    engine::NavMeshPath _path;
    std::array<glm::vec3, PathCapacity> _pathPoints{};
    int _pathLength = 0;
    int _currentPathIndex = 0;
    glm::vec3 _direction{0.0f};
    bool _isCrouching = false;
    int _side = 0;
    bool _wasMoving = false;
    bool _isMoving = false;
    bool _isRunningAwayTemp = false;
    int _runningAwayFramesLeft = 0;
    bool _hasCheckedIfReachable = true;
    glm::vec3 _positionToCheckIfReachable{0.0f};
    float _circleWait = 0.0f;
    int _futureCircleDirection = 0;
    bool _isAvoidingMover = false;
    float _avoidingTimer = 0.0f;
    glm::vec3 _avoidDirection{0.0f};
    bool isUpdatePath = false;
    /// The motor's corners are this movement's (cleared when the move to a point ends).
    bool _hasNavPoints = false;
};

}  // namespace game
