/*
 * Moves a texture by setting its material's offset from the clock every frame, on a renderer
 * settled once at wake-up.
 */
#include "game/world/ScrollUV.h"

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"

namespace game {

namespace {

const std::string kMainTex = "_MainTex";

}  // namespace

void ScrollUV::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "scrollSpeed_X", scrollSpeed_X);
    FieldReader::Read(fields, "scrollSpeed_Y", scrollSpeed_Y);
    FieldReader::Read(fields, "renderer", renderer);
}

void ScrollUV::Awake() {
    if (!renderer) renderer = GetNode()->GetComponent<engine::Renderer>();
}

void ScrollUV::Update() {
    engine::Renderer* target = renderer.Get();
    engine::Material* material = target ? target->GetMaterial() : nullptr;
    if (!material) return;
    const float t = engine::Time::GameTime();
    // Computed from total game time rather than added up, so uneven frames cause no drift: speed
    // 0.5 at 3 seconds gives 1.5. Changing a speed while running makes the texture jump.
    material->SetTextureOffset(kMainTex, glm::vec2(t * scrollSpeed_X, t * scrollSpeed_Y));
}

}  // namespace game
