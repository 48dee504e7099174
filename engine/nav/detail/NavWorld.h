#pragma once
// Private to the navigation library: the one place that includes Recast and Detour.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <algorithm>
#include <glm/vec3.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Finite.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;
class Node;
class Scene;

inline const float* ToDetour(const glm::vec3& v) {
    return &v.x;
}
inline glm::vec3 FromDetour(const float* v) {
    return {v[0], v[1], v[2]};
}

/// The navigation components' setters: stores a finite value clamped to [low, high]; a NaN or an infinity
/// is refused (the slot keeps its value) and reported through WarnNonFinite.
inline bool StoreFinite(float& slot, float value, float low, float high, const void* object,
                        std::string_view owner, std::string_view field) {
    if (!IsFinite(value)) {
        WarnNonFinite(object, owner, field);
        return false;
    }
    slot = std::clamp(value, low, high);
    return true;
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
        const Node* node = nullptr;  ///< Where it came from, for the build's warnings.
    };

    /// Tile layers one navmesh holds: a polygon reference keeps 22 bits for tile and polygon (the other 10
    /// tell a reused tile from the old one), and a tile of a full mesh still needs room for 256 polygons.
    static constexpr int kMaxTileLayers = 1 << 14;
    /// Longest crowd step: a longer frame is moved in equal steps no longer than this.
    static constexpr float kMaxCrowdStep = 1.0f / 30.0f;
    /// Most crowd steps in one frame (past that, the steps grow longer).
    static constexpr int kMaxCrowdSteps = 600;

    /// The settings are checked here: a non-finite one falls back to its default (warned once per settings
    /// object and field), the others are clamped to what Recast and Detour can hold.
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
    /// Builds tiles, mesh, query and crowd; false with an error line when nothing is walkable, when the
    /// mesh would need more than kMaxTileLayers tile layers, or when a step of the build fails. Sources
    /// with non-finite geometry are left out with a warning.
    bool Build(const std::vector<SourceMesh>& sources);
    int TileCount() const { return tileCount_; }
    /// The Detour mesh (for measurements against the library itself).
    const dtNavMesh* Mesh() const { return mesh_; }
    int TilesRebuilt() const { return tilesRebuilt_; }

    bool SamplePosition(glm::vec3 position, NavMeshHit& hit, float maxDistance, int areaMask) const;
    bool CalculatePath(glm::vec3 source, glm::vec3 target, int areaMask, NavMeshPath& path) const;
    bool Raycast(glm::vec3 source, glm::vec3 target, NavMeshHit& hit, int areaMask) const;

    /// Once a frame: re-cuts changed obstacles, then moves the agents by dt (in steps of at most
    /// kMaxCrowdStep; nothing for a dt that is not a positive finite number).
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
    struct Layer;

    /// The polygon nearest to position within position +- halfExtents, like Detour's findNearestPoly,
    /// but over the part of that box the mesh covers: a huge or infinite extent costs no more than the
    /// whole mesh. False for a non-finite position or when nothing is found.
    bool NearestPoly(const glm::vec3& position, const float* halfExtents, const dtQueryFilter* filter,
                     dtPolyRef& ref, float* nearest) const;
    /// Position as a crowd member may be placed at: finite and near the mesh bounds (a point far off
    /// stays off the mesh).
    glm::vec3 CrowdPlacement(const glm::vec3& position) const;
    void StepCrowd(float dt);
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    void FillParams(const NavMeshAgent& agent, dtCrowdAgentParams& params);
    int FilterFor(int areaMask);
    void FillFilter(dtQueryFilter& filter, int areaMask) const;
    void UpdateObstacles();
    /// Runs the tile cache's queued rebuilds to the end.
    void FlushCache();
    void UpdateObstacle(NavMeshObstacle& obstacle, bool& changed);
    void RemoveCarve(NavMeshObstacle& obstacle);
    void UpdateAvoidance(NavMeshObstacle& obstacle);
    void RemoveAvoidance(NavMeshObstacle& obstacle);
    void ReadBack(NavMeshAgent& agent, float dt);
    bool BuildTileLayers(const std::vector<const SourceMesh*>& sources, int tx, int ty,
                         std::vector<Layer>& layers);
    /// Fits the carved shape to the mesh (see UpdateObstacle); false when there is nothing to cut.
    bool FitCut(NavMeshObstacle& obstacle, glm::vec3& position, glm::vec3& extent) const;
    float StraightDistance(const dtCrowdAgent& ag) const;

    NavMeshBuildSettings settings_;
    std::unique_ptr<Detail> detail_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtTileCache* cache_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    float origin_[3] = {0, 0, 0};
    float meshMin_[3] = {0, 0, 0};  // what the tiles cover
    float meshMax_[3] = {0, 0, 0};
    float crowdRadius_ = 1.0f;  // the largest radius the crowd is made for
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
