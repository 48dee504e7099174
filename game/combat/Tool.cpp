/*
 * Reads a tool's four use flags from its template fields and gives both kinds of use an empty
 * body, which derived tools override to have an effect.
 */
#include "game/combat/Tool.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void Tool::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "HasAiming", HasAiming);
    engine::FieldReader::Read(fields, "IsContinuous", IsContinuous);
    engine::FieldReader::Read(fields, "HasAlternateAiming", HasAlternateAiming);
    engine::FieldReader::Read(fields, "IsAlternateContinuous", IsAlternateContinuous);
}

void Tool::ContinuousUse(CharacterMotor*, bool) {}

void Tool::Use(CharacterMotor*, bool) {}

}  // namespace game
