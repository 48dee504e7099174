#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"

namespace engine {

class NavWorld;

/// How a navmesh is voxelised and for which agent size it is built.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;      ///< Walls are kept this far away.
    float agentHeight = 2.0f;      ///< Clearance needed under ceilings.
    float agentMaxClimb = 0.4f;    ///< Highest step walked up.
    float agentMaxSlope = 45.0f;   ///< Steepest walkable slope, degrees.
    float cellSize = 1.0f / 6.0f;  ///< Horizontal voxel size.
    float cellHeight = 0.1f;       ///< Vertical voxel size.
    int tileSize = 64;             ///< Tile width in cells; carving rebuilds whole tiles.
    int maxAgents = 128;           ///< Agents the crowd can hold.
    int maxObstacles = 256;        ///< Carving obstacles the mesh can hold.
    bool useColliders = true;      ///< Static solid colliders are walkable geometry too.
};

/// The navmesh of a scene. When it wakes (once every node of a loaded scene exists) it builds from the
/// active nodes of its scene: their NavMeshSource boxes and, unless switched off, every static solid
/// collider (no rigid body, not a trigger; a NavMeshSource on the node with "useColliders" gives them its
/// area); while enabled it is the active navmesh that
/// NavMesh queries, agents and obstacles use, and it moves the agents once a frame after Update.
/// Carving obstacles that appear, move or vanish rebuild only the tiles they touch.
/// Template fields: "agentRadius", "agentHeight", "agentMaxClimb", "agentMaxSlope", "cellSize",
/// "cellHeight", "tileSize", "maxAgents", "maxObstacles", "useColliders". A build uses the default for a
/// setting that is NaN or infinite (warned once per field) and clamps the others to what the navmesh holds
/// (engine/README.md lists the limits).
class NavMeshSurface : public ComponentOf<NavMeshSurface> {
public:
    NavMeshSurface();
    ~NavMeshSurface() override;
    /// Copies the settings, not the built mesh.
    NavMeshSurface(const NavMeshSurface& other);

    /// The build settings (changes apply at the next Build).
    NavMeshBuildSettings& Settings() { return settings_; }
    /// Builds (or rebuilds) the navmesh from the sources of the scene; false (with an error line) when
    /// there is nothing walkable, the level needs more tiles than a navmesh holds, or the build fails, and
    /// then the previous mesh stays in use. Agents already enabled are placed on the new mesh.
    bool Build();
    /// True when a navmesh was built.
    bool IsBuilt() const;
    /// Number of tile layers of the mesh.
    int TileCount() const;
    /// Tile layers rebuilt by carving since the last Build.
    int TilesRebuilt() const;
    /// Reads the template fields.
    void Load(const nlohmann::json& fields);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    NavMeshBuildSettings settings_;
    std::unique_ptr<NavWorld> world_;
    FrameLoop::HookId hook_ = 0;
    FrameLoop* hookLoop_ = nullptr;
};

}  // namespace engine
