#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/nav/NavMeshPath.h"
#include "game/actors/ComponentHandle.h"
#include "game/ai/AIBase.h"
#include "game/ai/Cover.h"
#include "game/ai/CoverCache.h"
#include "game/ai/KeepCloseTo.h"

namespace engine {
class Node;
}

namespace game {

class Actor;
class CharacterMotor;

/// Brings an AI character into cover. On a search order it lists the cover positions around the
/// character (`CoverCache`); two frames later it takes the first valid one, nearest first: free of other
/// users and, against a pivot (a threat or a point to defend), away from and angled against the enemies
/// near it, within the maximum pivot distance, in sight of a threat or facing away from a defended
/// point, reachable over the walkable navmesh and, for a threat, on a path that keeps clear of it. The
/// character goes there through its movement ("ToRunTo" or "ToWalkTo"), the motor is asked every frame
/// to take, keep or leave covers, and the chosen cover lists the character as its user where it stands
/// or will stand.
///
/// Orders (named messages to the character's object): "ToTakeCover" (no pivot), "ToTakeCoverAgainst"
/// (threat position), "ToTakeDefenseCover" (position to defend), "ToSwitchCover" (a cover at least
/// `MinSwitchDistance` away and closer to the pivot), "ToTakeCoverCloseTo" (a `RegroupPoint`),
/// "ToKeepCloseTo" (a `KeepCloseTo`, in force from then on), "ToRunToCovers", "ToWalkToCovers",
/// "ToStopMoving", "ToLeaveCover", "OnHoldPosition" (position), "OnThreatPosition" (position),
/// "OnMaxCoverPivotDistance" (distance), "OnNoMaxCoverPivotDistance", "OnPositionUnreachable" (position).
/// Reports: "OnCoverSearch", "OnFoundCover", "OnNoCover", "OnInvalidCover", "OnFinishTakeCover".
///
/// A maximum pivot distance applies from the start with the value 0: until "OnMaxCoverPivotDistance"
/// arrives (or "OnNoMaxCoverPivotDistance" lifts it) a search against a pivot accepts only positions at
/// the pivot itself, so the graphs send one of them before such a search. The enemies are gathered once a
/// frame, around the first candidate that needs them, and serve every later candidate of that frame. The
/// candidates are listed while the character is still registered at its previous target, so its own
/// entry hides that place from the list (the validity test itself never counts the own entry). Its own
/// "ToStopMoving" on settling is an order for the movement and keeps the target, even when the character
/// settled in a neighbour of it. Disabled (gone, or back in the pool), it leaves its cover's user list and
/// forgets its orders.
///
/// Template fields (component "CloseToCover"; a negative value keeps its default with a warning naming
/// the template and the field): MaxLowCoverThreatAngle (60), MaxTallCoverThreatAngle (40),
/// MaxDefenseAngle (85), MinDefenselessDistance (30), MaxCoverDistance (30), MinSwitchDistance (6),
/// AvoidDistance (6).
class CloseToCover : public AIBase<CloseToCover> {
public:
    enum class TakeMode {
        none = 0,
        takeCover = 1,
        takeCoverAgainst = 2,
        takeDefense = 3,
        switchCover = 4,
        takeCloseTo = 5
    };

    /// The argument of "ToTakeCoverCloseTo": a point to regroup at (its movement's destination when it
    /// has an `AIMovement`, else its position) and the radius the cover must lie within.
    struct RegroupPoint {
        engine::Node* Point = nullptr;
        float Radius = 0.0f;
    };

    /// Capacity of the per-frame enemy cache and of the path corners examined.
    static constexpr int EnemyCapacity = 128;
    static constexpr int CornerCapacity = 32;

    float MaxLowCoverThreatAngle = 60.0f;
    float MaxTallCoverThreatAngle = 40.0f;
    float MaxDefenseAngle = 85.0f;
    float MinDefenselessDistance = 30.0f;
    float MaxCoverDistance = 30.0f;
    float MinSwitchDistance = 6.0f;
    float AvoidDistance = 6.0f;

    CloseToCover();

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // Orders.
    void ToTakeCover();
    void ToTakeCoverAgainst(glm::vec3 threat);
    void ToTakeDefenseCover(glm::vec3 position);
    void ToSwitchCover();
    void ToTakeCoverCloseTo(const RegroupPoint& point);
    void ToKeepCloseTo(const KeepCloseTo& order);
    void ToRunToCovers() { _isRunning = true; }
    void ToWalkToCovers() { _isRunning = false; }
    void ToStopMoving();
    void ToLeaveCover();
    void OnHoldPosition(glm::vec3 position);
    void OnThreatPosition(glm::vec3 position);
    void OnMaxCoverPivotDistance(float distance);
    void OnNoMaxCoverPivotDistance();
    void OnPositionUnreachable(glm::vec3 position);

    // Queries.
    game::Cover* TargetCover() const { return _targetCover.Get(); }
    glm::vec3 TargetPosition() const { return _targetPosition; }
    int TargetDirection() const { return _targetDirection; }
    TakeMode Mode() const { return _mode; }
    const CoverCache& Candidates() const { return _cache; }
    /// The cover that lists the character as its user, or none.
    game::Cover* RegisteredCover() const { return _registeredCover.Get(); }
    bool HasPivot() const { return _hasPivot; }
    glm::vec3 Pivot() const { return _pivot; }

    /// Whether the candidate may be taken now: free of users other than the character, and against a
    /// pivot the enemy, pivot, path and (with avoidPivot) threat-avoidance rules.
    bool IsValid(game::Cover* cover, glm::vec3 position, bool checkPath, bool avoidPivot);

private:
    void search(TakeMode mode);
    void runSearch();
    bool tryCandidate(const CoverItem& item, glm::vec3 own, float ownToPivot);
    void takeCover(game::Cover* cover, glm::vec3 position, int direction);
    void dropTarget() { _targetCover.Reset(); }
    void updateRegistration();
    void unregister();
    void gatherEnemies(glm::vec3 position);
    bool isPathValid(glm::vec3 position, bool avoidPivot);

    ComponentHandle<Actor> _actor;
    ComponentHandle<CharacterMotor> _motor;
    engine::NavMeshPath _path;
    std::array<glm::vec3, CornerCapacity> _corners{};

    bool _isRunning = true;
    ComponentHandle<game::Cover> _targetCover;
    glm::vec3 _targetPosition{0.0f};
    int _targetDirection = 0;

    glm::vec3 _pivot{0.0f};
    bool _hasPivot = false;
    bool _isPivotThreat = false;

    ComponentHandle<game::Cover> _registeredCover;
    CoverCache _cache;

    bool _askedToStopMoving = false;
    bool _hasTakenRightCover = false;
    /// Set while our own settle sends "ToStopMoving", which is an order for the movement, not for us.
    bool _sendingStop = false;

    bool _hasMaxPivotDistance = true;
    float _maxPivotDistance = 0.0f;
    bool _isTakingAnyCover = false;

    KeepCloseTo _keepCloseTo;
    bool _hasKeepCloseTo = false;

    std::array<Actor*, EnemyCapacity> _enemies{};
    int _enemyCount = 0;
    bool _enemiesValid = false;

    TakeMode _mode = TakeMode::none;
    int _wait = 0;
    ComponentHandle<game::Cover> _unreachableCover;
    float _closeToRadius = 0.0f;
    glm::vec3 _closeToPosition{0.0f};
};

}  // namespace game
