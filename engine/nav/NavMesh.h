#pragma once

#include <glm/vec3.hpp>

#include "engine/nav/NavMeshPath.h"

class dtNavMesh;

namespace engine {

/// Queries over the active navmesh: the one the enabled NavMeshSurface built last. Without a navmesh
/// every query fails softly (no hit, an invalid path), it never throws.
///
/// Areas are numbered 0 to 15; a mask has bit (1 << area) for each area a query may use. Area 0 is
/// "Walkable", 1 is "Not Walkable" (geometry of that area blocks but is never walked on), 2 is "Jump".
class NavMesh {
public:
    /// Every area.
    static constexpr int AllAreas = -1;
    /// The default walkable area.
    static constexpr int WalkableArea = 0;
    /// Geometry that blocks and is never walked on.
    static constexpr int NotWalkableArea = 1;
    /// The jump area.
    static constexpr int JumpArea = 2;
    /// Number of areas.
    static constexpr int AreaCount = 16;

    /// True when a navmesh is active.
    static bool IsBuilt();
    /// Finds the point of the navmesh closest to position within maxDistance, on the areas of the mask.
    static bool SamplePosition(glm::vec3 position, NavMeshHit& hit, float maxDistance, int areaMask);
    /// Computes a path from source to target over the areas of the mask. Both ends are looked up near the
    /// mesh; an end that is not near it gives an invalid path and false. A target that cannot be reached
    /// gives a partial path to the closest reachable point (true).
    static bool CalculatePath(glm::vec3 source, glm::vec3 target, int areaMask, NavMeshPath& path);
    /// Walks the navmesh surface from source toward target (in the horizontal plane); true when an edge
    /// (or a polygon outside the mask) stops it before the target, with the stop point in hit. A source off
    /// the mesh counts as blocked at the source.
    static bool Raycast(glm::vec3 source, glm::vec3 target, NavMeshHit& hit, int areaMask);
    /// The cost factor of walking an area (1 by default); paths prefer cheap areas.
    static float GetAreaCost(int area);
    /// Sets the cost factor of an area (at least 1 is sensible; kept at 0.001 or more; a NaN or an infinity
    /// is refused).
    static void SetAreaCost(int area, float cost);
    /// The Detour mesh of the active navmesh (null when none), for measuring the engine against the
    /// library underneath; Detour's type is only declared here, its headers stay private.
    static const dtNavMesh* ActiveDetourMesh();
    /// Registers the navigation component types with the component registry: "NavMeshSurface",
    /// "NavMeshSource", "NavMeshAgent", "NavMeshObstacle".
    static void RegisterComponentTypes();
};

}  // namespace engine
