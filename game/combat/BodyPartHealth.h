#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/actors/CharacterHealth.h"

namespace game {

class Actor;
struct Hit;

/// A hit collider of a character (a limb, the head) that passes the hits it receives on to its character:
/// the copy it gets is scaled by `DamageScale` and sent as "OnHit" to the character health's object, so the
/// motor there takes it. The health is the template's `TargetOveride`, else the nearest one on the part's
/// own object or an ancestor, found at creation (and looked up again at a hit while none was found). A
/// static registry maps each enabled part's object to the part, so shots and blasts recognise body parts
/// by the object they touch.
///
/// Known limits: a part whose health cannot be found drops its hits silently.
///
/// Template fields: "TargetOveride" (the character health to forward to, by node path; empty: found by the
/// search), "DamageScale" (float, default 1: factor on the damage of the hits passed on; any value is
/// taken as it is).
class BodyPartHealth : public engine::ComponentOf<BodyPartHealth> {
public:
    /// The character health to forward to (may be none).
    engine::Handle<CharacterHealth> TargetOveride;
    /// Factor on the damage of the hits passed on.
    float DamageScale = 1.0f;

    BodyPartHealth();

    /// The enabled body part of an object, null when none.
    static BodyPartHealth* Get(const engine::Node* object);
    /// Whether an enabled body part is registered for the object.
    static bool Contains(const engine::Node* object);

    /// `TargetOveride` when set, else the health found at creation.
    CharacterHealth* Target() const;
    /// The actor of the target health's motor, null without one.
    Actor* Owner() const;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Receiver of "OnHit": passes the hit on with its damage scaled (the sender's copy is untouched).
    void OnHit(Hit hit);

private:
    CharacterHealth* findHealth();

    engine::Handle<CharacterHealth> _cachedHealth;
};

}  // namespace game
