#pragma once
// Private to the navigation library: the one place that includes Recast and Detour.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;
class Scene;

inline const float* ToDetour(const glm::vec3& v) {
    return &v.x;
}
inline glm::vec3 FromDetour(const float* v) {
    return {v[0], v[1], v[2]};
}

/// One built navmesh with its tile cache (carving), query object and crowd (agents).
class NavWorld {
public:
    /// Walkable (or blocking) static geometry in world space: a convex shape's triangles and one area.
    struct SourceMesh {
        std::vector<float> verts;
        std::vector<int> tris;
        float bmin[3];
        float bmax[3];
        int area;
    };

    explicit NavWorld(const NavMeshBuildSettings& settings);
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    /// The world queries and agents use (null when none).
    static NavWorld* Active();
    /// Makes this world active (agents and obstacles move over to it).
    void Activate();
    /// Leaves the active slot when this world holds it (agents leave the crowd).
    void Deactivate();

    /// The geometry of the active nodes of a scene: NavMeshSource boxes (or, for sources that say so,
    /// their node's colliders), and with useColliders every other static solid collider as walkable.
    static std::vector<SourceMesh> CollectSources(Scene& scene, bool useColliders);
    /// Builds tiles, mesh, query and crowd; false with an error line when nothing is walkable.
    bool Build(const std::vector<SourceMesh>& sources);
    int TileCount() const { return tileCount_; }
    /// The Detour mesh (for measurements against the library itself).
    const dtNavMesh* Mesh() const { return mesh_; }
    int TilesRebuilt() const { return tilesRebuilt_; }

    bool SamplePosition(glm::vec3 position, NavMeshHit& hit, float maxDistance, int areaMask) const;
    bool CalculatePath(glm::vec3 source, glm::vec3 target, int areaMask, NavMeshPath& path) const;
    bool Raycast(glm::vec3 source, glm::vec3 target, NavMeshHit& hit, int areaMask) const;

    /// Once a frame: re-cuts changed obstacles, then moves the agents by dt.
    void Update(float dt);

    // Agents and obstacles register while enabled, whether or not a world is active.
    static void Register(NavMeshAgent& agent);
    static void Unregister(NavMeshAgent& agent);
    static void Register(NavMeshObstacle& obstacle);
    static void Unregister(NavMeshObstacle& obstacle);

    bool AgentSetDestination(NavMeshAgent& agent, glm::vec3 target);
    void AgentResetPath(NavMeshAgent& agent);
    bool AgentWarp(NavMeshAgent& agent, glm::vec3 position);
    void AgentSetNextPosition(NavMeshAgent& agent, glm::vec3 position);
    void AgentSetVelocity(NavMeshAgent& agent, glm::vec3 velocity);
    /// The agent's remaining path from its position, into path.
    void AgentPath(const NavMeshAgent& agent, NavMeshPath& path) const;

    /// Sets the area costs of every filter (after NavMesh::SetAreaCost).
    void ApplyAreaCosts();

private:
    struct Detail;

    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    void FillParams(const NavMeshAgent& agent, dtCrowdAgentParams& params);
    int FilterFor(int areaMask);
    void FillFilter(dtQueryFilter& filter, int areaMask) const;
    void UpdateObstacles();
    void UpdateObstacle(NavMeshObstacle& obstacle, bool& changed);
    void RemoveCarve(NavMeshObstacle& obstacle);
    void UpdateAvoidance(NavMeshObstacle& obstacle);
    void RemoveAvoidance(NavMeshObstacle& obstacle);
    void ReadBack(NavMeshAgent& agent, float dt);
    bool BuildTileLayers(const std::vector<SourceMesh>& sources, int tx, int ty);
    float StraightDistance(const dtCrowdAgent& ag) const;

    NavMeshBuildSettings settings_;
    std::unique_ptr<Detail> detail_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtTileCache* cache_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    float origin_[3] = {0, 0, 0};
    float extents_[3] = {1, 2, 1};
    int id_ = 0;
    int tileCount_ = 0;
    int tilesRebuilt_ = 0;
    int filterMasks_[DT_CROWD_MAX_QUERY_FILTER_TYPE] = {};
    int filterCount_ = 0;
    std::vector<NavMeshAgent*> crowdAgents_;

    static constexpr int kMaxPathPolys = 256;
    mutable dtPolyRef polys_[kMaxPathPolys];
    mutable float straight_[kMaxPathPolys * 3];
    mutable unsigned char straightFlags_[kMaxPathPolys];
};

}  // namespace engine
