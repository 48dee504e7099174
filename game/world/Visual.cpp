/*
 * Fills the marker's single template field, the box height that `MarkerSize` returns.
 */
#include "game/world/Visual.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace game {

void Visual::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "DontChangeThis", DontChangeThis);
}

}  // namespace game
