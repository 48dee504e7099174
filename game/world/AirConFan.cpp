/*
 * Spins a node in small steps, each as large as the elapsed time calls for.
 */
#include "game/world/AirConFan.h"

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"

namespace game {

void AirConFan::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "speed", speed);
}

void AirConFan::FixedUpdate() {
    // With speed 90 and a step of 0.02 seconds, the blade turns 1.8 degrees.
    GetNode()->Rotate(glm::vec3(0.0f, 0.0f, 1.0f), speed * engine::Time::DeltaTime(), engine::Space::Self);
}

}  // namespace game
