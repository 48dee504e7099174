/*
 * Fills the component's single integer from template data and does nothing else.
 */
#include "game/world/NoOfBalls.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void NoOfBalls::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "noOfBalls", noOfBalls);
}

}  // namespace game
