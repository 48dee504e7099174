#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class Collider;
}

namespace game {

class Actor;

/// A character's companion: the child node "avatar" flies beside its owner, near an anchor fixed
/// relative to the owner (the avatar's place in the template). It flocks with every other companion in
/// the scene (separation, cohesion, alignment), wanders a little when it has nothing to follow, steers
/// round obstacles with a fan of nine ray sensors, pushes itself out of what it overlaps, jumps onto the
/// anchor when it falls too far behind, and turns to face where its owner aims. The owning `Actor` calls
/// `Init` at every spawn (which detaches the avatar into the scene) and forwards the pool's spawn and
/// despawn, which show and hide the avatar; the avatar is destroyed with the entity.
///
/// A dummy entity never moves, detaches, shows, hides or destroys its avatar, but counts as a neighbour
/// of the others. Nothing runs in a frame before `Init` has given the entity an owner. A steady frame
/// allocates nothing: the neighbour list is the static list of live entities and the overlap query
/// writes into one buffer shared by all.
///
/// Known limits: the neighbour loop visits every live entity each frame (quadratic in the number of
/// companions, which is small); an entity whose owner is despawned keeps its place among the
/// neighbours while its hidden avatar stays where it was.
///
/// Template fields (floats unless said; a wrong type keeps the default with a warning naming the field):
/// "separationWeight" (0.5), "alignmentWeight" (0.4), "cohesionWeight" (0.3) (weights of the flocking
/// directions, >= 0), "constraintWeight" (0.3, pull toward the anchor in the alternative steering,
/// >= 0), "closetTargetWeight" (0, pull toward the owner in close-to-target mode, >= 0), "fellowSpeed"
/// (12, full follow speed, units per second, >= 0), "transferRadius" (10, the avatar jumps onto the
/// anchor beyond it), "maxRadius" (3, beyond it the avatar steers straight back), "minRadius" (1, inside
/// it the avatar idles), "fellowRadius" (4, beyond it the avatar moves at full speed), "bodyRadius"
/// (0.75, the avatar's radius for obstacle tests) (distances in units, >= 0), "RotateSpeed" (6, turning
/// rate per second), "velocityFactor" (5, velocity smoothing rate per second), "obstacleSenserDistance"
/// (2, least look-ahead of the obstacle sensors, >= 0), "IsDummy" (bool, false), "wanderScope" (90,
/// wander angle range in degrees), "wanderIntensity" (1, speed of the wander drift).
class FlockEntity : public engine::ComponentOf<FlockEntity> {
public:
    /// Neighbour radius of the flocking.
    static inline float mRadiusDistance = 2.5f;
    /// Capacity of the shared overlap buffer.
    static constexpr int kMaxHits = 256;

    float separationWeight = 0.5f;
    float alignmentWeight = 0.4f;
    float cohesionWeight = 0.3f;
    float constraintWeight = 0.3f;
    float closetTargetWeight = 0.0f;
    float fellowSpeed = 12.0f;
    float transferRadius = 10.0f;
    float maxRadius = 3.0f;
    float minRadius = 1.0f;
    float fellowRadius = 4.0f;
    float bodyRadius = 0.75f;
    float RotateSpeed = 6.0f;
    float velocityFactor = 5.0f;
    float obstacleSenserDistance = 2.0f;
    float wanderScope = 90.0f;
    float wanderIntensity = 1.0f;
    /// A dummy keeps its avatar where the template put it.
    bool IsDummy = false;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    /// Follows `actor` from now on: the avatar leaves the character for the scene (a dummy's stays), is
    /// placed on the anchor and lifted just under a ceiling within 2 units, else by 3; every sensor is
    /// free again.
    void Init(game::Actor* actor);
    /// The owner's spawn: shows the avatar (not a dummy's).
    void OnSpawned();
    /// The owner's despawn: hides the avatar (not a dummy's).
    void OnDespawned();

    /// The companion's own node (the direct child "avatar"; may be none).
    engine::Node* Avatar() const { return _avatar.Get(); }
    game::Actor* Owner() const { return _owner.Get(); }
    /// An obstacle blocked the last wished direction.
    bool IsAvoiding() const { return _isAvoiding; }
    void SetIsAvoiding(bool value) { _isAvoiding = value; }
    /// The avatar is too far from the anchor or has no free line to it.
    bool IsSteering() const { return _isSteering; }
    void SetIsSteering(bool value) { _isSteering = value; }
    /// Close-to-target mode (off unless a caller sets it).
    bool IsCloseToTarget() const { return _isCloseToTarget; }
    void SetIsCloseToTarget(bool value) { _isCloseToTarget = value; }
    /// The entity's id: 1 for the first entity created, then one more for each.
    int ID() const { return mID; }
    void SetID(int id) { mID = id; }
    /// The smoothed velocity the avatar moves by.
    glm::vec3 CurrentVelocity() const { return currentVelocity; }
    /// The anchor in world space as of the last frame.
    glm::vec3 AnchorPosition() const { return anchorPosition; }

    /// A unit direction that drifts slowly over time and differs between avatars: world forward turned
    /// by up to half of `wanderScope` about each axis, driven by gradient noise.
    glm::vec3 GetWanderVector() const;
    /// An alternative steering the frame update does not use: the same flocking sums, a wander when
    /// alone, a pull toward the anchor growing with the distance (or toward the owner's aim target in
    /// close-to-target mode), and the overlap push when the result is small.
    glm::vec3 FlockingBehaviour();

    /// Every live entity, in creation order.
    static const std::vector<FlockEntity*>& Entities() { return flockEntities; }

private:
    static constexpr int kSensorCount = 9;

    glm::vec3 anchor() const;
    glm::vec3 flockingVelocity() const;
    glm::vec3 avoidObstacles(glm::vec3 velocity);
    float moveSpeed() const;
    glm::vec3 farawayObstacles() const;
    bool isFree(glm::vec3 direction, float distance) const;

    static inline std::vector<FlockEntity*> flockEntities;
    static inline std::array<engine::Collider*, kMaxHits> hits{};
    static inline int _id = 0;

    ComponentHandle<game::Actor> _owner;
    engine::Handle<engine::Node> _avatar;
    bool _isAvoiding = false;
    bool _isSteering = false;
    bool _isCloseToTarget = false;
    /// Sensor directions in the avatar's look frame (not normalised).
    std::array<glm::vec3, kSensorCount> sensors{{{0, 0, 1},
                                                 {-1, 0, 0},
                                                 {1, 0, 0},
                                                 {0, 1, 1},
                                                 {-1, 1, 0},
                                                 {1, 1, 0},
                                                 {0, -1, 1},
                                                 {-1, -1, 0},
                                                 {1, -1, 0}}};
    /// Per sensor index, blocked in the current avoidance search.
    std::array<bool, kSensorCount> sensorStatus{};
    /// The sensor that last found a free direction; the next search starts there.
    int sensorIdx = 0;
    float lastTransforTime = 0.0f;
    int mID = 0;
    glm::vec3 currentVelocity{0.0f};
    /// The avatar's local position in the template: the anchor's offset from the owner.
    glm::vec3 localPosition{0.0f};
    glm::vec3 anchorPosition{0.0f};
};

}  // namespace game
