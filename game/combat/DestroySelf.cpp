/*
 * Schedules its node's destruction once, in Start, so lifeLine has to be set before then to count.
 */
#include "game/combat/DestroySelf.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Object.h"
#include "engine/template/FieldReader.h"

namespace game {

void DestroySelf::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "lifeLine", lifeLine);
}

void DestroySelf::Start() {
    engine::Object::Destroy(GetNode(), lifeLine);
}

}  // namespace game
