#include "game/actors/CharacterHealth.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/template/FieldReader.h"
#include "game/combat/Hit.h"

namespace game {

namespace {

std::unordered_map<const engine::Node*, CharacterHealth*>& registry() {
    static std::unordered_map<const engine::Node*, CharacterHealth*> healths;
    return healths;
}

}  // namespace

CharacterHealth::CharacterHealth() {
    RegisterMessage("OnTakenHit", &CharacterHealth::OnTakenHit);
}

CharacterHealth* CharacterHealth::Get(const engine::Node* object) {
    auto found = registry().find(object);
    return found == registry().end() ? nullptr : found->second;
}

bool CharacterHealth::Contains(const engine::Node* object) {
    return registry().contains(object);
}

void CharacterHealth::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Health", Health);
    FieldReader::Read(fields, "MaxHealth", MaxHealth);
    FieldReader::Read(fields, "Armor", Armor);
    FieldReader::Read(fields, "MaxArmor", MaxArmor);
    FieldReader::Read(fields, "Regeneration", Regeneration);
    FieldReader::Read(fields, "DamageMultiplier", DamageMultiplier);
    FieldReader::Read(fields, "IsTakingDamage", IsTakingDamage);
    FieldReader::Read(fields, "IsRegisteringHits", IsRegisteringHits);
}

void CharacterHealth::Awake() {
    _previousHealth = Health;
}

void CharacterHealth::OnEnable() {
    registry()[GetNode()] = this;
}

void CharacterHealth::OnDisable() {
    auto found = registry().find(GetNode());
    if (found != registry().end() && found->second == this) registry().erase(found);
}

void CharacterHealth::LateUpdate() {}

Actor* CharacterHealth::Owner() const {
    return nullptr;
}

void CharacterHealth::OnTakenHit(const Hit& hit) {
    Deal(hit);
}

void CharacterHealth::Deal(Hit hit) {
    (void)hit;
}

void CharacterHealth::Heal(float amount) {
    (void)amount;
}

void CharacterHealth::AddArmor(float amount) {
    (void)amount;
}

void CharacterHealth::OnDead() {}

void CharacterHealth::OnResurrect() {}

void CharacterHealth::checkChange() {
    if (Health == _previousHealth) return;
    _previousHealth = Health;
    Changed(Health);
}

}  // namespace game
