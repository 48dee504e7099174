// The navigation world's obstacles: carved into the tile cache, or steered around as still crowd members.
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/nav/detail/NavWorldDetail.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr int kMaxCacheUpdates = 1 << 16;

float Yaw(const glm::quat& rotation) {
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    return std::atan2(forward.x, forward.z);
}

}  // namespace

void NavWorld::RemoveCarve(NavMeshObstacle& obstacle) {
    RemoveAvoidance(obstacle);
    if (obstacle.carvedRef_ && obstacle.carvedWorld_ == id_) {
        cache_->removeObstacle(obstacle.carvedRef_);
        FlushCache();
    }
    obstacle.carvedRef_ = 0;
}

void NavWorld::UpdateAvoidance(NavMeshObstacle& obstacle) {
    if (obstacle.avoidIndex_ >= 0 && obstacle.carvedWorld_ != id_) obstacle.avoidIndex_ = -1;
    const bool want = !obstacle.carving_ && obstacle.IsActiveAndEnabled();
    if (!want) {
        RemoveAvoidance(obstacle);
        return;
    }
    // A still crowd member that the agents steer around; held in place every frame.
    Node* node = obstacle.GetNode();
    const glm::vec3 scale = glm::abs(node->LossyScale());
    const glm::vec3 position = node->TransformPoint(obstacle.center_);
    const bool box = obstacle.shape_ == NavMeshObstacle::Shape::Box;
    const float radius =
        box ? 0.5f * std::max(std::abs(obstacle.size_.x) * scale.x, std::abs(obstacle.size_.z) * scale.z)
            : std::abs(obstacle.radius_) * std::max(scale.x, scale.z);
    const float height = (box ? std::abs(obstacle.size_.y) : std::abs(obstacle.height_)) * scale.y;
    if (!IsFinite(position) || !IsFinite(radius) || !IsFinite(height)) {
        // Refused: where it stood before is no longer where it is, so the agents no longer steer round it.
        WarnNonFinite(&obstacle, "NavMeshObstacle", "worldShape");
        RemoveAvoidance(obstacle);
        return;
    }
    // As wide as the crowd's largest agent at most, like the agents themselves.
    const float width = std::clamp(radius, 1e-3f, crowdRadius_);
    if (obstacle.avoidIndex_ < 0) {
        dtCrowdAgentParams params{};
        params.radius = width;
        params.height = std::max(height, 1e-3f);
        params.collisionQueryRange = params.radius * 12.0f;
        params.pathOptimizationRange = params.radius * 30.0f;
        obstacle.avoidIndex_ = crowd_->addAgent(ToDetour(CrowdPlacement(position)), &params);
        obstacle.carvedWorld_ = id_;
        if (obstacle.avoidIndex_ < 0) return;
    }
    dtCrowdAgent* ag = crowd_->getEditableAgent(obstacle.avoidIndex_);
    ag->params.radius = width;
    float nearest[3];
    dtPolyRef ref = 0;
    const bool found = NearestPoly(position, extents_, crowd_->getFilter(0), ref, nearest);
    dtVcopy(ag->npos, found ? nearest : ToDetour(CrowdPlacement(position)));
    dtVset(ag->vel, 0, 0, 0);
}

void NavWorld::RemoveAvoidance(NavMeshObstacle& obstacle) {
    if (obstacle.avoidIndex_ >= 0 && obstacle.carvedWorld_ == id_) crowd_->removeAgent(obstacle.avoidIndex_);
    obstacle.avoidIndex_ = -1;
}

void NavWorld::UpdateObstacle(NavMeshObstacle& obstacle, bool& changed) {
    UpdateAvoidance(obstacle);
    if (obstacle.carvedRef_ && obstacle.carvedWorld_ != id_) obstacle.carvedRef_ = 0;
    const bool want = obstacle.carving_ && obstacle.IsActiveAndEnabled();
    if (!want) {
        if (obstacle.carvedRef_) {
            cache_->removeObstacle(obstacle.carvedRef_);
            obstacle.carvedRef_ = 0;
            changed = true;
        }
        return;
    }
    Node* node = obstacle.GetNode();
    const glm::vec3 scale = glm::abs(node->LossyScale());
    const float grow = settings_.agentRadius;
    glm::vec3 position = node->TransformPoint(obstacle.center_);
    glm::vec3 extent;
    float yaw = 0.0f;
    if (obstacle.shape_ == NavMeshObstacle::Shape::Box) {
        extent = 0.5f * glm::abs(obstacle.size_) * scale + glm::vec3(grow, 0.0f, grow);
        yaw = Yaw(node->Rotation());
    } else {
        const float radius = std::abs(obstacle.radius_) * std::max(scale.x, scale.z) + grow;
        const float height = std::abs(obstacle.height_) * scale.y;
        extent = glm::vec3(radius, height, radius);
        position.y -= 0.5f * height;
    }
    if (!IsFinite(position) || !IsFinite(extent) || !IsFinite(yaw)) {
        WarnNonFinite(&obstacle, "NavMeshObstacle", "worldShape");  // the cut stays as it was
        return;
    }
    if (obstacle.carvedRef_) {
        const bool moved =
            glm::distance(position, obstacle.carvedPosition_) > obstacle.moveThreshold_ ||
            glm::distance(extent, obstacle.carvedExtent_) > 1e-3f ||
            std::abs(Mathf::DeltaAngle(yaw * Mathf::Rad2Deg, obstacle.carvedYaw_ * Mathf::Rad2Deg)) *
                    Mathf::Deg2Rad >
                obstacle.moveThreshold_;
        if (!moved) return;
        cache_->removeObstacle(obstacle.carvedRef_);
        obstacle.carvedRef_ = 0;
        changed = true;
    }
    glm::vec3 cutPosition = position;
    glm::vec3 cutExtent = extent;
    if (!FitCut(obstacle, cutPosition, cutExtent)) return;  // nothing of the mesh under it
    dtObstacleRef ref = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const dtStatus status =
            obstacle.shape_ == NavMeshObstacle::Shape::Box
                ? cache_->addBoxObstacle(ToDetour(cutPosition), ToDetour(cutExtent), yaw, &ref)
                : cache_->addObstacle(ToDetour(cutPosition), cutExtent.x, cutExtent.y, &ref);
        if (dtStatusSucceed(status)) break;
        ref = 0;
        if (!dtStatusDetail(status, DT_BUFFER_TOO_SMALL) || attempt == 1) {
            Log::Warning("NavMesh: no room to carve the obstacle of {0} (at most {1} obstacles)",
                         obstacle.Name(), settings_.maxObstacles);
            break;
        }
        FlushCache();  // the request queue is full: let it drain first
    }
    changed = true;
    obstacle.carvedRef_ = ref;
    obstacle.carvedWorld_ = id_;
    obstacle.carvedPosition_ = position;
    obstacle.carvedExtent_ = extent;
    obstacle.carvedYaw_ = yaw;
}

bool NavWorld::FitCut(NavMeshObstacle& obstacle, glm::vec3& position, glm::vec3& extent) const {
    // The tile cache walks every tile under the cut's bounds and turns its cells into int: a shape larger
    // than the mesh is cut down to what it covers of the mesh. Every mesh point lies within reach of the
    // centre, so a half-width beyond reach cuts the same cells as one of reach.
    float reach = 0.0f;
    for (const float x : {meshMin_[0], meshMax_[0]}) {
        for (const float z : {meshMin_[2], meshMax_[2]})
            reach = std::max(reach, glm::length(glm::vec2(x - position.x, z - position.z)));
    }
    reach += settings_.cellSize;
    extent.x = std::min(extent.x, reach);
    extent.z = std::min(extent.z, reach);
    const bool box = obstacle.shape_ == NavMeshObstacle::Shape::Box;
    const float bottom =
        std::max(box ? position.y - extent.y : position.y, meshMin_[1] - settings_.cellHeight);
    const float top = std::min(position.y + extent.y, meshMax_[1] + settings_.cellHeight);
    if (!(bottom <= top)) return false;
    position.y = box ? 0.5f * (bottom + top) : bottom;
    extent.y = box ? 0.5f * (top - bottom) : top - bottom;
    // The bounds the tile cache gives the shape: a turned box's reach 1.41 times its larger half-width.
    const float half = box ? 1.41f * std::max(extent.x, extent.z) : extent.x;
    const float wide = std::max(meshMax_[0] - meshMin_[0], meshMax_[2] - meshMin_[2]);
    for (const int k : {0, 2}) {
        if (position[k] + half < meshMin_[k] || position[k] - half > meshMax_[k]) return false;
        if (position[k] < meshMin_[k] - wide || position[k] > meshMax_[k] + wide) {
            // Bounds about a centre that far out would walk many more tiles than the mesh has.
            if (!(obstacle.warned_ & NavMeshObstacle::kWarnedFar)) {
                Log::Warning("NavMesh: the obstacle of {0} stands too far off the navmesh to carve it",
                             obstacle.Name());
                obstacle.warned_ |= NavMeshObstacle::kWarnedFar;
            }
            return false;
        }
    }
    // Detour cuts at most DT_MAX_TOUCHED_TILES tile layers of one obstacle.
    const float low[3] = {position.x - half, box ? position.y - extent.y : position.y, position.z - half};
    const float high[3] = {position.x + half, position.y + extent.y, position.z + half};
    dtCompressedTileRef touched[DT_MAX_TOUCHED_TILES + 1];
    int count = 0;
    cache_->queryTiles(low, high, touched, &count, DT_MAX_TOUCHED_TILES + 1);
    if (count > DT_MAX_TOUCHED_TILES && !(obstacle.warned_ & NavMeshObstacle::kWarnedWide)) {
        Log::Warning("NavMesh: the obstacle of {0} spans more than {1} tile layers; only {1} of them are cut",
                     obstacle.Name(), DT_MAX_TOUCHED_TILES);
        obstacle.warned_ |= NavMeshObstacle::kWarnedWide;
    }
    return true;
}

void NavWorld::FlushCache() {
    bool upToDate = false;
    for (int i = 0; i < kMaxCacheUpdates && !upToDate; ++i) cache_->update(0.0f, mesh_, &upToDate);
    AreaFlags& flags = detail_->areaFlags;
    if (flags.refusedPolys > 0) {
        Log::Warning(
            "NavMesh: carving gives tile {0},{1} {2} polygons, more than the {3} a tile of this mesh "
            "holds; the tile keeps its shape from before",
            flags.refusedX, flags.refusedY, flags.refusedPolys, flags.maxPolys);
        flags.refusedPolys = 0;
    }
}

}  // namespace engine
