#include "game/combat/GlassPieceShrink.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"

namespace game {

void GlassPieceShrink::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "shrinkDuration", shrinkDuration);
    engine::FieldReader::Read(fields, "lifeline", lifeline);
}

void GlassPieceShrink::Start() {
    engine::Object::Destroy(GetNode(), lifeline);
}

void GlassPieceShrink::Update() {
    // The step is held to 1: a long frame or a big rate ends at zero, never past it.
    const float t = std::clamp(engine::Time::DeltaTime() * shrinkDuration, 0.0f, 1.0f);
    GetNode()->SetLocalScale(GetNode()->LocalScale() * (1.0f - t));
}

}  // namespace game
