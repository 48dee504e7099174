#include "game/actors/CharacterEffects.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"
#include "game/combat/Hit.h"

namespace game {

CharacterEffects::CharacterEffects() {
    RegisterMessage("OnTakenHit", &CharacterEffects::OnTakenHit);
    RegisterMessage("OnBlock", &CharacterEffects::OnBlock);
}

void CharacterEffects::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "Step", Step);
    FieldReader::Read(fields, "Land", Land);
    FieldReader::Read(fields, "Death", Death);
    FieldReader::Read(fields, "Resurrection", Resurrection);
    FieldReader::Read(fields, "Jump", Jump);
    FieldReader::Read(fields, "Hurt", Hurt);
    FieldReader::Read(fields, "Block", Block);
    FieldReader::Read(fields, "Hit", Hit);
    FieldReader::Read(fields, "BigHit", BigHit);
    FieldReader::Read(fields, "Teleport", Teleport);
    FieldReader::Read(fields, "Shutdown", Shutdown);
    FieldReader::Read(fields, "Madness", Madness);
    // A list of templates: each entry is read as its own field, so a bad one is named with its index.
    if (auto list = fields.find("Recharges"); list != fields.end() && !list->is_null()) {
        Recharges.clear();
        if (!list->is_array()) {
            engine::Log::Warning(
                "Field 'Recharges' of CharacterEffects{} cannot take the {} value {}; it "
                "keeps its default",
                FieldReader::CurrentSource().empty()
                    ? std::string()
                    : " in '" + std::string(FieldReader::CurrentSource()) + "'",
                list->type_name(), list->dump());
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                const std::string key = "Recharges[" + std::to_string(i) + "]";
                TemplateRef prefab;
                FieldReader::Read(nlohmann::json{{key, (*list)[i]}}, key, prefab);
                Recharges.push_back(std::move(prefab));
            }
        }
    }
    FieldReader::Read(fields, "BigDamageThreshold", BigDamageThreshold);
}

void CharacterEffects::Awake() {}
void CharacterEffects::LateUpdate() {}
void CharacterEffects::OnLand() {}
void CharacterEffects::OnFootstep(glm::vec3) {}
void CharacterEffects::OnJump() {}
void CharacterEffects::OnTeleport(glm::vec3) {}
void CharacterEffects::OnDead() {}
void CharacterEffects::OnResurrect() {}
void CharacterEffects::OnEnterShutdown() {}
void CharacterEffects::OnLeaveShutdown() {}
void CharacterEffects::OnEnterMadness() {}
void CharacterEffects::OnLeaveMadness() {}
void CharacterEffects::OnEnterRecharge(float) {}
void CharacterEffects::OnExitRecharge() {}
void CharacterEffects::OnTakenHit(const game::Hit&) {}
void CharacterEffects::OnBlock(const game::Hit&) {}

engine::Node* CharacterEffects::instantiate(glm::vec3, float, const TemplateRef&) {
    return nullptr;
}

bool CharacterEffects::isAlive() const {
    return false;
}

}  // namespace game
