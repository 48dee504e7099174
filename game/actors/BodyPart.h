#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/Actor.h"

namespace engine {
class Collider;
class RigidBody;
}  // namespace engine

namespace game {

/// A hit volume of a character's body (a limb, the torso, the head) with its own collider and rigid
/// body: what bullets touch, and one bone of the ragdoll. It knows the character it belongs to; the
/// ragdoll (`RagdollController`) switches it between a kinematic trigger that follows the animation and
/// a solid dynamic body. Effect objects attached to the part go back to their pool when the part is
/// destroyed.
///
/// Known limits: an attack record given to the part reaches its owner's damage operation, which hurts
/// nobody; characters are hurt by hits.
///
/// Template fields: "Owner" (the character's `Actor`, by the node path of the template's root, or none),
/// "effects" (a list of node paths of effect objects attached to the part; empty by default).
class BodyPart : public engine::ComponentOf<BodyPart> {
public:
    /// The character the part belongs to (may be none).
    engine::Handle<game::Actor> Owner;
    /// Effect objects attached to the part, returned to the pool with it.
    std::vector<engine::Handle<engine::Node>> effects;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnDestroy() override;

    /// The collider on the part's node (found at creation; may be none).
    engine::Collider* Collider() const { return _collider; }
    /// The rigid body on the part's node (found at creation; may be none).
    engine::RigidBody* RigidBody() const { return _rigidBody; }
    /// The part's position minus its owner's (the part's own position without an owner).
    glm::vec3 Offset() const;

private:
    engine::Collider* _collider = nullptr;
    engine::RigidBody* _rigidBody = nullptr;
};

}  // namespace game
