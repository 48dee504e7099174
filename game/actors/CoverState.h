#pragma once

#include <glm/vec3.hpp>

#include "game/actors/ComponentHandle.h"

namespace game {

class Cover;
class CoverSearch;

/// Where a cover offset (a step sideways or back out of the cover to aim) is.
enum class CoverOffsetState { None = 0, Entering = 1, Using = 2, Exiting = 3 };

/// The cover a character holds and its neighbours, with the side the character stands on. The covers are
/// weak handles: a cover destroyed while held reads as none.
struct CoverState {
    /// The cover held; none outside cover.
    ComponentHandle<Cover> Main;
    ComponentHandle<Cover> LeftAdjacent;
    ComponentHandle<Cover> RightAdjacent;
    /// Where the character stood when the state was last taken or maintained.
    glm::vec3 Observer{0.0f};
    /// -1 facing left along the cover, +1 facing right.
    int Direction = 1;

    bool In() const { return static_cast<bool>(Main); }
    bool IsTall() const;
    bool IsStandingLeft() const { return Direction < 0; }
    bool IsStandingRight() const { return Direction > 0; }
    /// The cover's yaw (0 outside cover).
    float ForwardAngle() const;
    /// The cover's facing (+Z outside cover).
    glm::vec3 ForwardDirection() const;
    /// The yaw the character faces in animated cover: its back to a tall cover while standing, else
    /// along the cover toward the side it stands on.
    float FaceAngle(bool crouching) const;
    /// The side may be used as a corner.
    bool HasLeftCorner() const;
    bool HasRightCorner() const;
    bool HasLeftAdjacent() const { return static_cast<bool>(LeftAdjacent); }
    bool HasRightAdjacent() const { return static_cast<bool>(RightAdjacent); }

    /// Takes the search's closest cover, with its neighbours, when none is held and it is not `last`;
    /// otherwise the state is cleared. True when a cover is held now that was not before.
    bool Take(glm::vec3 observer, CoverSearch& search, const Cover* last);
    /// Keeps the held cover while it is still the search's closest, or the closest is one of its
    /// neighbours; else drops it. The neighbours are then the held cover's own.
    void Maintain(glm::vec3 observer, CoverSearch& search);
    void Clear() {
        Main.Reset();
        LeftAdjacent.Reset();
        RightAdjacent.Reset();
    }
    void StandLeft() { Direction = -1; }
    void StandRight() { Direction = 1; }
    /// The left neighbour becomes the cover held, the old one its right neighbour; no left neighbour.
    void MoveToLeftAdjacent();
    /// The right neighbour becomes the cover held, the old one its left neighbour; no right neighbour.
    void MoveToRightAdjacent();
};

}  // namespace game
