#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "game/actors/ComponentHandle.h"

namespace engine {
class BoxCollider;
}

namespace game {

class Actor;

/// Who uses a cover and where it stands (or will stand).
struct CoverUser {
    ComponentHandle<game::Actor> Actor;
    glm::vec3 Position{0.0f};
};

/// A box-shaped cover characters crouch or stand behind: a trigger box collider on the cover layer,
/// facing its `Forward` (toward the enemy). Characters stand on its rear line, the long edge of the box
/// opposite its facing; its ends are the left and right corners, where a character may step out to aim
/// when that side is open. Neighbouring covers whose facing corners meet are joined as adjacent covers
/// when the cover starts (unless one was given), so a character can move along a chain of covers.
///
/// The geometry (facing, size, top and bottom, corners, the stand points) is computed when first needed
/// while the game runs and then kept: a cover does not move. A cover whose node carries no box collider
/// is reported in one error line naming it and is no cover: it never enters the registry, so no search
/// finds it. Enabled covers are in the registry `Covers()` by the instance id of their node.
///
/// The AI lists the positions behind covers around a character with `CoverCache` (game/ai/CoverCache.h).
///
/// Template fields (component "Cover"; a wrong type keeps the default with a warning naming the field):
///   OpenLeft (true: the left end may be used as a corner), OpenRight (true), AdjacentDistance (1, >= 0:
///   how close another cover's facing corner must be to join it as a neighbour).
class Cover : public engine::ComponentOf<Cover> {
public:
    bool OpenLeft = true;
    bool OpenRight = true;
    float AdjacentDistance = 1.0f;
    /// Stand points 0.5 inside each end, 0.5 behind the centre against the facing, 0.1 above the bottom.
    glm::vec3 LeftCornerPosition{0.0f};
    glm::vec3 RightCornerPosition{0.0f};
    /// The neighbouring covers joined at each end (none when there is none).
    Cover* LeftAdjacent = nullptr;
    Cover* RightAdjacent = nullptr;

    /// The enabled covers by the instance id of their node.
    static const std::unordered_map<int, Cover*>& Covers();
    /// The enabled cover on a node, or none.
    static Cover* Of(const engine::Node* node);

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// True when the node carries the box collider a cover is made of.
    bool IsValid() const { return collider_ != nullptr; }
    /// The facing: the yaw of the node applied to +Z and +X.
    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    /// Minus the node's right vector.
    glm::vec3 Left() const;
    /// The node's yaw in degrees.
    float Angle() const;
    /// World heights of the box's top and bottom.
    float Top() const;
    float Bottom() const;
    /// Taller than 1.2.
    bool IsTall() const { return Top() - Bottom() > 1.2f; }
    /// Its top is more than 1.2 above y.
    bool CheckTall(float y) const { return Top() - y > 1.2f; }
    /// The box's size along the cover's right, up and forward axes, in world units.
    float Width() const;
    float Height() const;
    float Depth() const;

    /// The point of the rear line (shortened by margin at each end) nearest to position in the horizontal
    /// plane, at the position's height, moved back against the facing by offset.
    glm::vec3 ClosestPointTo(glm::vec3 position, float margin = 0.0f, float offset = 0.0f) const;
    /// The left end of the rear line moved offset further left, at the given height.
    glm::vec3 LeftCorner(float height, float offset = 0.0f) const;
    /// The right end of the rear line moved offset further right, at the given height.
    glm::vec3 RightCorner(float height, float offset = 0.0f) const;
    /// The direction from position to its closest point of the rear line has a dot product with Forward of
    /// at least 0.85 (strict, asked for the cover a character holds) or 0.95.
    bool IsInFront(glm::vec3 position, bool strict) const;
    /// With d the shortest signed angle from angle to Angle: front d in [-90 + margin, 90 - margin].
    bool IsFront(float angle, float margin) const;
    /// d >= 90 + margin or d <= -90 - margin.
    bool IsBack(float angle, float margin) const;
    /// d in [margin, 180 - margin].
    bool IsLeft(float angle, float margin) const;
    /// d in [-180 + margin, -margin].
    bool IsRight(float angle, float margin) const;
    /// The front, left and right tests with margin (180 - field of view) / 2.
    bool IsFrontField(float angle, float fieldOfView) const;
    bool IsLeftField(float angle, float fieldOfView) const;
    bool IsRightField(float angle, float fieldOfView) const;
    /// The other cover is one of the two neighbours.
    bool isAdjacent(const Cover* other) const;

    /// The nearer to position of LeftCorner(0, -offset) and RightCorner(0, -offset) (the right one on a
    /// tie) into corner; -1 for the left one, +1 for the right one.
    int ClosestCornerTo(glm::vec3 position, float offset, glm::vec3& corner) const;
    /// The same, measured as the distance of each corner to the segment a-b.
    int ClosestCornerToSegment(glm::vec3 a, glm::vec3 b, float offset, glm::vec3& corner) const;
    /// The distance from position to the left (right) corner at the position's height.
    float LeftCornerDistance(glm::vec3 position) const;
    float RightCornerDistance(glm::vec3 position) const;
    /// The left (right) corner at the position's height lies within distance of it.
    bool IsByLeftCorner(glm::vec3 position, float distance) const;
    bool IsByRightCorner(glm::vec3 position, float distance) const;
    /// The other cover's closest point to position lies within AdjacentDistance of it and the other's yaw
    /// turns from this one's by an angle in [-120, 60] (left) or [-60, 120] (right).
    bool IsLeftAdjacent(const Cover* other, glm::vec3 position) const;
    bool IsRightAdjacent(const Cover* other, glm::vec3 position) const;
    /// Whether a character of that radius at position can get over the cover: 0 no, 1 climb, 2 vault.
    /// Past an end without a neighbour there, for a cover higher than both limits, or with anything in
    /// the way above the top (scene layers): 0. It vaults when lower than the vault height and nothing
    /// lies vaultDepth beyond the front within 0.4 below the top; a cover without width is never climbed.
    int GetClimbAt(glm::vec3 position, float radius, float maxClimbHeight, float maxVaultHeight,
                   float vaultDepth) const;

    /// Records the actor as a user standing at position, replacing its earlier entry.
    void RegisterUser(game::Actor* actor, glm::vec3 position);
    /// Removes the actor's entry when there is one.
    void UnregisterUser(game::Actor* actor);
    const std::vector<CoverUser>& Users() const { return _users; }
    int UserCount() const { return static_cast<int>(_users.size()); }

private:
    struct Geometry {
        bool ready = false;
        glm::vec3 center{0.0f};
        glm::quat orientation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::quat negativeOrientation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 size{0.0f};
        float top = 0.0f;
        float bottom = 0.0f;
        glm::vec3 leftCorner{0.0f};
        glm::vec3 rightCorner{0.0f};
    };
    const Geometry& geometry() const;
    void findNeighbours();

    engine::BoxCollider* collider_ = nullptr;
    mutable Geometry _geometry;
    std::vector<CoverUser> _users;
    bool _registered = false;
};

}  // namespace game
