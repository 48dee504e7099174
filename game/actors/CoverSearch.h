#pragma once

#include <array>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "game/actors/CharacterMotorTypes.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Cover;
struct CoverState;

/// The covers near one character, collected by each cover update: up to `Capacity` enabled covers whose
/// box lies within the largest search radius of the character. It tells which of them the character
/// fits behind (`FindClosest`) and where the nearest low cover would let it crouch
/// (`FindClosestCrouchPosition`). Nothing allocates: the covers are found through the covers' registry
/// by the node of each overlapping collider, and kept in a fixed array.
class CoverSearch {
public:
    static constexpr int Capacity = 16;

    /// Remembers the arguments and collects the covers within the largest of the three radii of position.
    void Update(glm::vec3 position, glm::vec3 headPosition, const CoverState& current,
                const CharacterCoverSettings& settings, float takeRadius, float crouchRadius,
                float climbRadius, float bodyRadius);
    /// The fitting cover at the smallest distance, the cover held now tried first; none when none fits.
    /// Afterwards the remembered head height is the position's.
    Cover* FindClosest();
    /// The closest point of the nearest fitting low cover to the head; false when there is none.
    bool FindClosestCrouchPosition(glm::vec3& position);
    /// Forgets the collected covers.
    void Clear() { _count = 0; }

    int Count() const { return _count; }
    /// The collected cover at index (none once destroyed).
    Cover* At(int index) const;

    /// Whether the character fits behind the cover, and its distance to it (`distance` is written when
    /// true). With checkDistance the cover held now must be within LeaveDistance, another within
    /// EnterDistance.
    bool doesCoverFit(const Cover* cover, bool checkDistance, float& distance) const;

private:
    std::array<ComponentHandle<Cover>, Capacity> _covers;
    int _count = 0;
    ComponentHandle<Cover> _current;
    CharacterCoverSettings _settings;
    glm::vec3 _position{0.0f};
    glm::vec3 _head{0.0f};
    float _maxRadius = 0.0f;
    float _crouchRadius = 0.0f;
    float _bodyRadius = 0.0f;
};

}  // namespace game
