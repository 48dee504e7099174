#include "game/ai/CoverCache.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/ai/AIUtil.h"
#include "game/ai/Cover.h"
#include "game/ai/Util.h"
#include "game/core/Layers.h"

namespace game {

namespace {
/// How close another user may stand to a listed position.
constexpr float kUserThreshold = 3.0f;
/// The corners are taken this far inside each end; the closest point this far inside and behind.
constexpr float kInside = 0.3f;
/// A low cover's point slides along the cover in steps of this length.
constexpr float kSlideStep = 0.5f;
}  // namespace

void CoverCache::Reset(glm::vec3 observer, float maxDistance, bool useCorners) {
    Items.clear();
    if (Items.capacity() == 0) Items.reserve(2 * Util::MaxColliders);
    const Layers& layers = Layers::Get();
    const int found = engine::Physics::OverlapSphereNonAlloc(observer, maxDistance, Util::Colliders,
                                                             static_cast<uint32_t>(layers.CoverLayerMasks),
                                                             engine::QueryTriggers::Collide);
    for (int i = 0; i < found; ++i) {
        const engine::Collider* collider = Util::Colliders[i];
        if (!collider || !collider->IsTrigger()) continue;
        Cover* cover = Cover::Of(collider->GetNode());
        if (!cover) continue;
        if (cover->IsTall() && useCorners) {
            if (cover->OpenLeft)
                consider(cover, observer, maxDistance, cover->LeftCorner(0.0f, -kInside), -1);
            if (cover->OpenRight)
                consider(cover, observer, maxDistance, cover->RightCorner(0.0f, -kInside), 1);
        } else {
            consider(cover, observer, maxDistance, cover->ClosestPointTo(observer, kInside, kInside), 0);
        }
    }
    sort();
}

void CoverCache::ResetDistance(glm::vec3 observer) {
    for (CoverItem& item : Items) item.Distance = glm::distance(observer, item.Position);
    sort();
}

void CoverCache::sort() {
    std::sort(Items.begin(), Items.end(),
              [](const CoverItem& a, const CoverItem& b) { return a.Distance < b.Distance; });
}

void CoverCache::consider(Cover* cover, glm::vec3 observer, float maxDistance, glm::vec3 point,
                          int direction) {
    if (std::isnan(point.x) || std::isnan(point.z)) return;
    point.y = cover->Bottom();
    const float distance = glm::distance(observer, point);
    if (!(distance <= maxDistance)) return;
    if (cover->IsTall()) {
        if (AIUtil::IsCoverPositionFree(cover, point, kUserThreshold, nullptr))
            Items.push_back({distance, direction, cover, point});
        return;
    }
    // Taken places push the point along the cover, away from the observer, while it stays in front.
    const glm::vec3 away = point - observer;
    const float length = glm::length(away);
    const glm::vec3 slide =
        length > 0.0f && glm::dot(away / length, cover->Right()) > 0.0f ? cover->Right() : cover->Left();
    while (true) {
        if (AIUtil::IsCoverPositionFree(cover, point, kUserThreshold, nullptr)) {
            Items.push_back({distance, direction, cover, point});
            return;
        }
        point += slide * kSlideStep;
        if (!cover->IsInFront(point, false)) return;
    }
}

}  // namespace game
