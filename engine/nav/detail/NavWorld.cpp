// The navigation world: its settings, the active slot, the agents and obstacles registered, and the
// frame update.
#include "engine/nav/detail/NavWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Finite.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/detail/NavWorldDetail.h"

namespace engine {

namespace {

constexpr int kMaxAgents = 16383;
constexpr int kMaxObstacles = 65535;

NavWorld* gActive = nullptr;
int gNextWorldId = 1;

std::vector<NavMeshAgent*>& AllAgents() {
    static std::vector<NavMeshAgent*> agents;
    return agents;
}
std::vector<NavMeshObstacle*>& AllObstacles() {
    static std::vector<NavMeshObstacle*> obstacles;
    return obstacles;
}

template <typename T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

NavWorld::NavWorld(const NavMeshBuildSettings& settings)
    : settings_(settings), detail_(std::make_unique<Detail>()), id_(gNextWorldId++) {
    // A NaN or an infinity would reach Recast's cell counts (casts to int) and Detour's tile grid.
    const NavMeshBuildSettings defaults;
    const auto finite = [&](float& value, float fallback, std::string_view field) {
        if (IsFinite(value)) return;
        WarnNonFinite(&settings, "NavMeshSurface", field);
        value = fallback;
    };
    finite(settings_.agentRadius, defaults.agentRadius, "agentRadius");
    finite(settings_.agentHeight, defaults.agentHeight, "agentHeight");
    finite(settings_.agentMaxClimb, defaults.agentMaxClimb, "agentMaxClimb");
    finite(settings_.agentMaxSlope, defaults.agentMaxSlope, "agentMaxSlope");
    finite(settings_.cellSize, defaults.cellSize, "cellSize");
    finite(settings_.cellHeight, defaults.cellHeight, "cellHeight");
    settings_.cellSize = std::clamp(settings_.cellSize, kMinCell, kMaxCell);
    settings_.cellHeight = std::clamp(settings_.cellHeight, kMinCell, kMaxCell);
    // Recast erodes by the radius in a byte of two steps a cell, and keeps clearances and the tile cache
    // its heights in a byte of cells.
    settings_.agentRadius = std::clamp(settings_.agentRadius, 0.0f, kMaxRadiusCells * settings_.cellSize);
    settings_.agentHeight =
        std::clamp(settings_.agentHeight, settings_.cellHeight, kMaxHeightCells * settings_.cellHeight);
    settings_.agentMaxClimb =
        std::clamp(settings_.agentMaxClimb, 0.0f, kMaxHeightCells * settings_.cellHeight);
    settings_.agentMaxSlope = std::clamp(settings_.agentMaxSlope, 0.0f, 90.0f);
    // A tile layer stores its size in a byte.
    settings_.tileSize = std::clamp(settings_.tileSize, 8, 192);
    // The crowd's neighbour grid counts four entries an agent in 16 bits; obstacle references keep 16 bits
    // for the obstacle.
    settings_.maxAgents = std::clamp(settings_.maxAgents, 1, kMaxAgents);
    settings_.maxObstacles = std::clamp(settings_.maxObstacles, 1, kMaxObstacles);
    crowdRadius_ = std::max(settings_.agentRadius * 2.0f, 0.5f);
    detail_->areaFlags.built = &tilesRebuilt_;
}

NavWorld::~NavWorld() {
    Deactivate();
    dtFreeCrowd(crowd_);
    dtFreeTileCache(cache_);
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

NavWorld* NavWorld::Active() {
    return gActive;
}

void NavWorld::Activate() {
    if (gActive == this || !mesh_) return;
    if (gActive) gActive->Deactivate();
    gActive = this;
    for (NavMeshAgent* agent : AllAgents()) AddAgent(*agent);
    UpdateObstacles();
}

void NavWorld::Deactivate() {
    if (gActive != this) return;
    for (NavMeshAgent* agent : crowdAgents_) {
        if (agent) RemoveAgent(*agent);
    }
    for (NavMeshObstacle* obstacle : AllObstacles()) RemoveCarve(*obstacle);
    gActive = nullptr;
}

void NavWorld::Register(NavMeshAgent& agent) {
    if (std::find(AllAgents().begin(), AllAgents().end(), &agent) != AllAgents().end()) return;
    AllAgents().push_back(&agent);
    if (gActive) gActive->AddAgent(agent);
}

void NavWorld::Unregister(NavMeshAgent& agent) {
    if (gActive) gActive->RemoveAgent(agent);
    EraseOne(AllAgents(), &agent);
}

void NavWorld::Register(NavMeshObstacle& obstacle) {
    if (std::find(AllObstacles().begin(), AllObstacles().end(), &obstacle) == AllObstacles().end())
        AllObstacles().push_back(&obstacle);
}

void NavWorld::Unregister(NavMeshObstacle& obstacle) {
    if (gActive) gActive->RemoveCarve(obstacle);
    EraseOne(AllObstacles(), &obstacle);
}

void NavWorld::Update(float dt) {
    UpdateObstacles();
    if (!(dt > 0.0f) || !IsFinite(dt)) return;
    // As physics cuts a frame into fixed steps: a single long step carries an agent past the corner it
    // should turn at and leaves it pressed against the wall.
    const int steps = std::clamp(static_cast<int>(std::ceil(dt / kMaxCrowdStep - 1e-3f)), 1, kMaxCrowdSteps);
    const float step = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) StepCrowd(step);
}

void NavWorld::UpdateObstacles() {
    bool changed = false;
    for (NavMeshObstacle* obstacle : AllObstacles()) UpdateObstacle(*obstacle, changed);
    if (changed) FlushCache();
}

}  // namespace engine
