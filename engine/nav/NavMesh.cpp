/*
 * Answers navmesh queries by passing them to the active NavWorld, which is looked up again on
 * every call and never kept. With no world active, each query gives its own failure result. Area
 * costs live in a table here rather than in a world, so they can be set before one exists and
 * outlast it.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>

#include "engine/core/Finite.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/template/ComponentRegistry.h"

namespace engine {

namespace {
// Indexed by area number; area 2 starts at cost 2, the others at 1.
float gAreaCosts[NavMesh::AreaCount] = {1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
}

bool NavMesh::IsBuilt() {
    return NavWorld::Active() != nullptr;
}

bool NavMesh::SamplePosition(glm::vec3 position, NavMeshHit& hit, float maxDistance, int areaMask) {
    // Cleared first, so that without a world the caller does not read the result of an earlier
    // query.
    hit = NavMeshHit{};
    NavWorld* world = NavWorld::Active();
    return world && world->SamplePosition(position, hit, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(glm::vec3 source, glm::vec3 target, int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    NavWorld* world = NavWorld::Active();
    return world && world->CalculatePath(source, target, areaMask, path);
}

bool NavMesh::Raycast(glm::vec3 source, glm::vec3 target, NavMeshHit& hit, int areaMask) {
    NavWorld* world = NavWorld::Active();
    if (world) return world->Raycast(source, target, hit, areaMask);
    // No mesh counts as blocked at the source, so a caller that advances to hit.position stays
    // where it is.
    hit = NavMeshHit{};
    hit.position = source;
    hit.hit = true;
    return true;
}

const dtNavMesh* NavMesh::ActiveDetourMesh() {
    const NavWorld* world = NavWorld::Active();
    return world ? world->Mesh() : nullptr;
}

float NavMesh::GetAreaCost(int area) {
    return area >= 0 && area < AreaCount ? gAreaCosts[area] : 1.0f;
}

void NavMesh::SetAreaCost(int area, float cost) {
    if (area < 0 || area >= AreaCount) return;
    if (!IsFinite(cost)) {
        // There is no object to name as the owner of the warning, so the address of the area's
        // slot is passed.
        WarnNonFinite(&gAreaCosts[area], "NavMesh", "areaCost");
        return;
    }
    // A cost of 0 or -5 is stored as 0.001. The table is written before the world is told, because
    // ApplyAreaCosts is not handed the new value.
    gAreaCosts[area] = std::max(cost, 1e-3f);
    if (NavWorld* world = NavWorld::Active()) world->ApplyAreaCosts();
}

void NavMesh::RegisterComponentTypes() {
    ComponentRegistry::Register<NavMeshSurface>("NavMeshSurface");
    ComponentRegistry::Register<NavMeshSource>("NavMeshSource");
    ComponentRegistry::Register<NavMeshAgent>("NavMeshAgent");
    ComponentRegistry::Register<NavMeshObstacle>("NavMeshObstacle");
}

}  // namespace engine
