#pragma once

#include <glm/vec3.hpp>
#include <vector>

namespace engine {

/// How far a computed path goes.
enum class NavMeshPathStatus {
    PathComplete = 0,  ///< The path reaches the target.
    PathPartial = 1,   ///< The target cannot be reached; the path ends at the closest reachable point.
    PathInvalid = 2,   ///< No path: a point is off the navmesh or there is no navmesh.
};

/// A path over the navmesh: its corners from start to end and its status. Computing into the same
/// object again reuses its storage.
class NavMeshPath {
public:
    /// The corners, the start first and the end last (empty when invalid).
    const std::vector<glm::vec3>& Corners() const { return corners_; }
    /// Copies as many corners as fit into the buffer; returns how many were copied.
    int GetCornersNonAlloc(glm::vec3* buffer, int capacity) const;
    /// How far the path goes.
    NavMeshPathStatus Status() const { return status_; }
    /// Sum of the distances between consecutive corners.
    float Length() const;
    /// Empties the path (status invalid).
    void ClearCorners();
    /// Makes room for that many corners, so computing paths of up to that length allocates nothing.
    void Reserve(int corners) { corners_.reserve(corners > 0 ? static_cast<size_t>(corners) : 0u); }

private:
    friend class NavWorld;
    std::vector<glm::vec3> corners_;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
};

/// The result of a navmesh sample or ray cast.
struct NavMeshHit {
    glm::vec3 position{0.0f};  ///< The point found (sample) or where the ray stopped (ray cast).
    glm::vec3 normal{0.0f};    ///< The normal of the edge hit (ray cast), in the horizontal plane.
    float distance = 0.0f;     ///< Distance from the query point to position.
    int mask = 0;              ///< Area mask of the polygon at position (1 << area).
    bool hit = false;          ///< Something was found (sample) or an edge stopped the ray (ray cast).
};

}  // namespace engine
