/*
 * Forwards hits on a limb to the health of its character and keeps the lookup from object to
 * enabled part. `Awake` caches the health, `OnHit` scales and sends, while `OnEnable` and
 * `OnDisable` keep the registry, which holds plain pointers, in step with the enabled parts.
 */
#include "game/combat/BodyPartHealth.h"

#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>

#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "game/combat/Hit.h"

namespace game {

namespace {

// Built on first use, so it exists however early a part is enabled, even during static
// initialisation.
std::unordered_map<const engine::Node*, BodyPartHealth*>& registry() {
    static std::unordered_map<const engine::Node*, BodyPartHealth*> parts;
    return parts;
}

}  // namespace

BodyPartHealth::BodyPartHealth() {
    RegisterMessage("OnHit", &BodyPartHealth::OnHit);
}

BodyPartHealth* BodyPartHealth::Get(const engine::Node* object) {
    auto found = registry().find(object);
    return found == registry().end() ? nullptr : found->second;
}

bool BodyPartHealth::Contains(const engine::Node* object) {
    return registry().contains(object);
}

CharacterHealth* BodyPartHealth::Target() const {
    if (CharacterHealth* target = TargetOveride.Get()) return target;
    return _cachedHealth.Get();
}

Actor* BodyPartHealth::Owner() const {
    CharacterHealth* target = Target();
    return target ? target->Owner() : nullptr;
}

void BodyPartHealth::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "TargetOveride", TargetOveride);
    engine::FieldReader::Read(fields, "DamageScale", DamageScale);
}

CharacterHealth* BodyPartHealth::findHealth() {
    // Inactive ancestors count: a part of a hidden character still knows its character.
    _cachedHealth = GetNode()->GetComponentInParent<CharacterHealth>(true);
    return _cachedHealth.Get();
}

void BodyPartHealth::Awake() {
    findHealth();
}

void BodyPartHealth::OnEnable() {
    registry()[GetNode()] = this;
}

void BodyPartHealth::OnDisable() {
    auto found = registry().find(GetNode());
    // Only the part's own entry goes: if a second part on the same object was enabled later, its
    // entry replaced this one and must stay.
    if (found != registry().end() && found->second == this) registry().erase(found);
}

void BodyPartHealth::OnHit(Hit hit) {
    CharacterHealth* health = TargetOveride.Get();
    if (!health) health = _cachedHealth.Get();
    if (!health) health = findHealth();
    if (!health) return;
    // A damage of 20 with a scale of 1.5 is passed on as 30.
    hit.Damage *= DamageScale;
    health->GetNode()->SendMessage("OnHit", std::as_const(hit));
}

}  // namespace game
