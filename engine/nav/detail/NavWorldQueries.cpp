// The navigation world's point and path queries: nearest polygon, sampled position, path and raycast over
// the mesh, with the area filters they walk by.
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/nav/detail/NavWorldDetail.h"

namespace engine {

// The include flags decide which areas can be walked and the costs decide which are preferred.
// Costs are copied in here, so a filter shows them as they were at this call; the queries below
// build a fresh one every time.
void NavWorld::FillFilter(dtQueryFilter& filter, int areaMask) const {
    filter.setIncludeFlags(IncludeFlags(areaMask));
    filter.setExcludeFlags(0);
    for (int area = 0; area < NavMesh::AreaCount; ++area)
        filter.setAreaCost(ToRecastArea(area), NavMesh::GetAreaCost(area));
}

// The crowd's filters outlive a single query and so keep old costs until they are refilled here.
// Slot i belongs to filterMasks_[i].
void NavWorld::ApplyAreaCosts() {
    for (int i = 0; i < filterCount_; ++i) FillFilter(*crowd_->getEditableFilter(i), filterMasks_[i]);
}

// Hands out the crowd filter slot for a mask, filling a new one on first use. Masks are compared
// by their include flags, so two that give the same flags share a slot. No slot is given back
// here.
int NavWorld::FilterFor(int areaMask) {
    for (int i = 0; i < filterCount_; ++i) {
        if (IncludeFlags(filterMasks_[i]) == IncludeFlags(areaMask)) return i;
    }
    if (filterCount_ == DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        Log::Warning("NavMesh: more than {0} different agent area masks; mask {1} walks every area",
                     DT_CROWD_MAX_QUERY_FILTER_TYPE, areaMask);
        return 0;
    }
    filterMasks_[filterCount_] = areaMask;
    FillFilter(*crowd_->getEditableFilter(filterCount_), areaMask);
    return filterCount_++;
}

namespace {

// The nearest polygon to a point, measured as Detour's own nearest-polygon search does: a point right
// above a polygon and within climbing height of it counts as on it.
class NearestPolyQuery : public dtPolyQuery {
public:
    NearestPolyQuery(const dtNavMeshQuery& query, const float* point) : query_(query), point_(point) {}

    // Detour may deliver the polygons in several batches, so ref and best carry over between
    // calls. Testing ref first lets the first polygon win although best starts at 0; on a tie the
    // earlier one stays.
    void process(const dtMeshTile* tile, dtPoly** /*polys*/, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            bool over = false;
            query_.closestPointOnPoly(refs[i], point_, closest, &over);
            float diff[3];
            dtVsub(diff, point_, closest);
            float d = dtVlenSqr(diff);
            if (over) {
                // With a climb of 0.5, a point 0.3 above scores 0 and one 2.0 above scores 1.5
                // squared, 2.25, so a polygon 1.0 to the side (score 1.0) beats the latter.
                const float above = std::abs(diff[1]) - tile->header->walkableClimb;
                d = above > 0.0f ? above * above : 0.0f;
            }
            if (!ref || d < best) {
                ref = refs[i];
                best = d;
                dtVcopy(nearest, closest);
            }
        }
    }

    dtPolyRef ref = 0;
    float best = 0.0f;
    float nearest[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& query_;
    const float* point_;
};

}  // namespace

// Searches the box around the position and leaves ref at 0 and nearest unwritten when it returns
// false. Distances are measured from the position itself, not from the centre of the clipped box.
bool NavWorld::NearestPoly(const glm::vec3& position, const float* halfExtents, const dtQueryFilter* filter,
                           dtPolyRef& ref, float* nearest) const {
    ref = 0;
    if (!IsFinite(position)) return false;
    // Detour walks every tile under the box; the part of it past the mesh holds nothing.
    float centre[3], half[3];
    // On an axis where the mesh spans -10 to 50, a position of 0 with half extent 1000 is clipped
    // to that span: centre 20, half 30.
    for (int k = 0; k < 3; ++k) {
        const float low = std::max(position[k] - halfExtents[k], meshMin_[k]);
        const float high = std::min(position[k] + halfExtents[k], meshMax_[k]);
        // A box that misses the mesh on one axis has low above high. The negated test also turns
        // away NaN extents.
        if (!(low <= high)) return false;
        centre[k] = 0.5f * (low + high);
        half[k] = 0.5f * (high - low);
    }
    NearestPolyQuery found(*query_, ToDetour(position));
    if (Failed(query_->queryPolygons(centre, half, filter, &found)) || !found.ref) return false;
    ref = found.ref;
    dtVcopy(nearest, found.nearest);
    return true;
}

bool NavWorld::SamplePosition(glm::vec3 position, NavMeshHit& hit, float maxDistance, int areaMask) const {
    hit = NavMeshHit{};
    // Written as a negation so that NaN is refused along with negative distances; 0 is allowed.
    if (!(maxDistance >= 0.0f)) return false;
    dtQueryFilter filter;
    FillFilter(filter, areaMask);
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (!NearestPoly(position, extents, &filter, ref, nearest)) return false;
    const float distance = glm::distance(position, FromDetour(nearest));
    // The search box reaches past the sphere: its corners lie about 1.73 times maxDistance away.
    if (distance > maxDistance) return false;
    unsigned char area = 0;
    mesh_->getPolyArea(ref, &area);
    hit.position = FromDetour(nearest);
    hit.distance = distance;
    hit.mask = 1 << FromRecastArea(area);
    hit.hit = true;
    return true;
}

// Snaps both ends to the mesh, finds the polygon corridor between them and pulls it straight into
// corners. Though const, it writes the polys_ buffer that Raycast also uses, so the two must not
// run at the same time.
bool NavWorld::CalculatePath(glm::vec3 source, glm::vec3 target, int areaMask, NavMeshPath& path) const {
    path.ClearCorners();
    dtQueryFilter filter;
    FillFilter(filter, areaMask);
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (!NearestPoly(source, extents_, &filter, startRef, start)) return false;
    if (!NearestPoly(target, extents_, &filter, endRef, end)) return false;
    int count = 0;
    if (Failed(query_->findPath(startRef, endRef, start, end, &filter, polys_, &count, kMaxPathPolys)) ||
        count == 0)
        return false;
    // Detour still succeeds when the target can't be reached, and the corridor then ends at
    // another polygon. The end is moved onto that polygon so the straight path stays within the
    // corridor.
    const bool partial = polys_[count - 1] != endRef;
    if (partial) query_->closestPointOnPoly(polys_[count - 1], end, end, nullptr);
    int corners = 0;
    query_->findStraightPath(start, end, polys_, count, straight_, straightFlags_, nullptr, &corners,
                             kMaxPathPolys);
    // Each corner takes three floats, so corner 2 starts at straight_[6].
    for (int i = 0; i < corners; ++i) path.corners_.push_back(FromDetour(&straight_[i * 3]));
    path.status_ = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavWorld::Raycast(glm::vec3 source, glm::vec3 target, NavMeshHit& hit, int areaMask) const {
    hit = NavMeshHit{};
    dtQueryFilter filter;
    FillFilter(filter, areaMask);
    dtPolyRef startRef = 0;
    float start[3];
    // A point that is not a number is off the mesh: blocked at the start.
    if (!IsFinite(target) || !NearestPoly(source, extents_, &filter, startRef, start)) {
        hit.position = IsFinite(source) ? source : glm::vec3(0.0f);
        hit.hit = true;
        return true;
    }
    float t = 0.0f, normal[3] = {0, 0, 0};
    int count = 0;
    if (Failed(query_->raycast(startRef, start, ToDetour(target), &filter, &t, normal, polys_, &count,
                               kMaxPathPolys)))
        return false;
    const glm::vec3 from = FromDetour(start);
    // Detour leaves t at a huge value when nothing stops the ray, and otherwise gives the fraction
    // travelled: from x = 2 towards x = 10, t = 0.25 stops at x = 4.
    const bool blocked = t <= 1.0f;
    glm::vec3 stop = blocked ? from + (target - from) * t : target;
    if (count > 0) {
        // Detour casts the ray in the ground plane, so the height comes from the last polygon
        // visited; if that lookup fails, the height on the straight line stays.
        float height = stop.y;
        if (dtStatusSucceed(query_->getPolyHeight(polys_[count - 1], ToDetour(stop), &height)))
            stop.y = height;
        unsigned char area = 0;
        mesh_->getPolyArea(polys_[count - 1], &area);
        hit.mask = 1 << FromRecastArea(area);
    }
    hit.position = stop;
    hit.normal = FromDetour(normal);
    // Measured from the snapped start, not from source, and after the height correction.
    hit.distance = glm::distance(from, stop);
    hit.hit = blocked;
    return blocked;
}

}  // namespace engine
