#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "game/actors/ComponentHandle.h"
#include "game/ai/Cover.h"

namespace game {


/// One candidate position behind a cover.
struct CoverItem {
    /// From the observer to the candidate point before any sliding along the cover.
    float Distance = 0.0f;
    /// -1 the left corner, +1 the right corner, 0 along the cover.
    int Direction = 0;
    /// The cover (reads as none once it is destroyed).
    ComponentHandle<game::Cover> Cover;
    glm::vec3 Position{0.0f};
};

/// The candidate cover positions around an observer, nearest first. A tall cover offers its open
/// corners (0.3 inside each end) when corners are allowed; a low one (or a tall one without corners) the
/// point of its rear line nearest the observer, slid away from the observer in steps of 0.5 past the
/// places other users hold, as long as it stays in front of the cover. A position within 3 of another
/// user of the cover or of its neighbours is not listed. Each point stands at its cover's bottom; a
/// point whose x or z is not a number is dropped.
///
/// The list keeps its storage: after the first fill a refill allocates nothing (up to two items for
/// each of the at most `Util::MaxColliders` covers one search sees). Main thread only (the search uses
/// the shared overlap buffer `Util::Colliders`).
class CoverCache {
public:
    std::vector<CoverItem> Items;

    /// Refills the list with the candidates of the covers whose triggers lie within maxDistance of the
    /// observer, at most maxDistance away, and sorts it by distance.
    void Reset(glm::vec3 observer, float maxDistance, bool useCorners);
    /// Measures every item's distance from a new observer and sorts again.
    void ResetDistance(glm::vec3 observer);

private:
    void consider(game::Cover* cover, glm::vec3 observer, float maxDistance, glm::vec3 point, int direction);
    void sort();
};

}  // namespace game
