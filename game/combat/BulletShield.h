#pragma once

#include "engine/scene/Component.h"

namespace game {

/// Marks a shield's collider object. A static registry maps each enabled shield's object to its marker, so
/// shots recognise shields by the object they touch (guns take a shield hit only from the front; melee
/// swings ignore shields). It has no template fields.
class BulletShield : public engine::ComponentOf<BulletShield> {
public:
    /// The enabled shield marker of an object, null when none.
    static BulletShield* Get(const engine::Node* object);
    /// Whether an enabled shield is registered for the object.
    static bool Contains(const engine::Node* object);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game
