/*
 * Collects the covers around a character with one sphere overlap, then answers from that fixed
 * list which cover the character fits behind and where it could crouch. Update must run first,
 * since both queries read the position, settings and radii it stored. Each candidate passes
 * through doesCoverFit, which applies other limits to the cover already held than to the rest.
 */
#include "game/actors/CoverSearch.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/actors/CoverState.h"
#include "game/ai/Cover.h"
#include "game/core/Layers.h"

namespace game {

namespace {

/// The overlap buffer every search shares (the main thread's alone).
constexpr int kColliderBuffer = 64;
std::array<engine::Collider*, kColliderBuffer> gColliders;

}  // namespace

void CoverSearch::Update(glm::vec3 position, glm::vec3 headPosition, const CoverState& current,
                         const CharacterCoverSettings& settings, float takeRadius, float crouchRadius,
                         float climbRadius, float bodyRadius) {
    _position = position;
    _head = headPosition;
    _current = current.Main.Get();
    _settings = settings;
    _crouchRadius = crouchRadius;
    _bodyRadius = bodyRadius;
    _maxRadius = std::max({takeRadius, crouchRadius, climbRadius});
    _count = 0;
    // Negated so that a maximum of NaN also stops here, with the list left empty.
    if (!(_maxRadius > 0.0f)) return;
    const int found = engine::Physics::OverlapSphereNonAlloc(
        position, _maxRadius, gColliders, static_cast<uint32_t>(Layers::Get().CoverLayerMasks),
        engine::QueryTriggers::Collide);
    for (int i = 0; i < found && _count < Capacity; ++i) {
        const engine::Node* node = gColliders[static_cast<size_t>(i)]->GetNode();
        if (!node || !node->ActiveInHierarchy()) continue;
        Cover* cover = Cover::Of(node);
        if (!cover) continue;
        // Two colliders may lead to the same cover, and a duplicate would use up one of the
        // Capacity slots.
        bool seen = false;
        for (int k = 0; k < _count && !seen; ++k) seen = _covers[static_cast<size_t>(k)].Get() == cover;
        if (!seen) _covers[static_cast<size_t>(_count++)] = cover;
    }
}

Cover* CoverSearch::At(int index) const {
    return index >= 0 && index < _count ? _covers[static_cast<size_t>(index)].Get() : nullptr;
}

bool CoverSearch::doesCoverFit(const Cover* cover, bool checkDistance, float& distance) const {
    if (!cover || !cover->IsActiveAndEnabled() || !cover->IsValid()) return false;
    if (cover->Top() < _position.y + 0.5f) return false;
    const glm::vec3 probe = _position + cover->Forward() * _bodyRadius;
    const float gap = glm::distance(probe, cover->ClosestPointTo(probe));
    const bool isCurrent = cover == _current.Get();
    // Low is relative to the character: a cover with its top at 2 is low for a position at height
    // 1 and tall for one at 0.
    const bool low = cover->Top() <= _position.y + 1.2f;
    // The held cover is measured by the leave radii and another by the enter radii, so settings
    // that differ keep the choice from flickering at one boundary.
    const float sideRadius = isCurrent ? (low ? _settings.LowSideLeaveRadius : _settings.TallSideLeaveRadius)
                                       : (low ? _settings.LowSideEnterRadius : _settings.TallSideEnterRadius);
    if (!cover->IsInFront(_position, isCurrent)) return false;
    // Past an end the character fits only where a neighbour carries the cover on.
    if (!cover->IsInFront(_position + cover->Right() * sideRadius, isCurrent) && !cover->RightAdjacent)
        return false;
    if (!cover->IsInFront(_position + cover->Left() * sideRadius, isCurrent) && !cover->LeftAdjacent)
        return false;
    if (checkDistance && gap > (isCurrent ? _settings.LeaveDistance : _settings.EnterDistance)) return false;
    distance = gap;
    return true;
}

Cover* CoverSearch::FindClosest() {
    Cover* best = nullptr;
    // An empty list answers null even while a cover is held, which makes CoverState::Maintain drop
    // it.
    if (_count == 0) return best;
    float bestDistance = _maxRadius + 1.0f;
    float distance = 0.0f;
    Cover* current = _current.Get();
    // The held cover goes first and sets the distance to beat; the comparison in the loop is
    // strict, so it also wins a tie.
    if (current && doesCoverFit(current, true, distance) && distance < bestDistance) {
        best = current;
        bestDistance = distance;
    }
    for (int i = 0; i < _count; ++i) {
        Cover* cover = _covers[static_cast<size_t>(i)].Get();
        if (!cover || cover == current) continue;
        if (doesCoverFit(cover, true, distance) && distance < bestDistance) {
            best = cover;
            bestDistance = distance;
        }
    }
    _head.y = _position.y;
    return best;
}

bool CoverSearch::FindClosestCrouchPosition(glm::vec3& position) {
    // Levelled with the position, so the distances to cover points do not depend on how high the
    // head is.
    _head.y = _position.y;
    bool found = false;
    float distance = 0.0f;
    for (int i = 0; i < _count; ++i) {
        const Cover* cover = _covers[static_cast<size_t>(i)].Get();
        // Low is measured here from the cover's own bottom, not from the character as in
        // doesCoverFit, and the fit is asked without a distance limit.
        if (!cover || cover->Top() - cover->Bottom() > 1.2f || !doesCoverFit(cover, false, distance))
            continue;
        const glm::vec3 point = cover->ClosestPointTo(_head);
        if (!found) {
            position = point;
            found = true;
        } else if (glm::distance(point, _head) < _crouchRadius) {
            position = point;
        }
    }
    return found;
}

}  // namespace game
