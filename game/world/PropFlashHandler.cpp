/*
 * Blinks an object by rewriting the alpha of its materials each frame. Arming collects the
 * materials and their colours into two lists that share an index; starting only notes the time,
 * and the frame work reads the curve from there.
 */
#include "game/world/PropFlashHandler.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/template/FieldReader.h"
#include "game/core/GameHelper.h"

namespace game {

namespace {
const std::string kColor = "_Color";
}

void PropFlashHandler::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "FlashCurve", FlashCurve);
}

void PropFlashHandler::Init() {
    flashing = false;
    materials.clear();
    colors.clear();
    for (engine::MeshRenderer* renderer : GetNode()->GetComponentsInChildren<engine::MeshRenderer>(true))
        for (engine::Material* material : renderer->Materials())
            if (material) materials.push_back(material);
    for (engine::Material* material : materials) {
        glm::vec4 color = material->GetColor(kColor);
        // The colour is kept as found, before alpha is forced to 1. Its own alpha never shows
        // again, since the frame work replaces that too.
        colors.push_back(color);
        color.a = 1.0f;
        material->SetColor(kColor, color);
    }
}

void PropFlashHandler::StartFlash() {
    flashing = true;
    startFlashTime = GameHelper::GameTime();
}

void PropFlashHandler::Update() {
    if (!flashing) return;
    // The curve is read from 0 at the start of the flashing.
    const float alpha = FlashCurve.Evaluate(GameHelper::GameTime() - startFlashTime);
    for (size_t i = 0; i < materials.size(); ++i) {
        glm::vec4 color = colors[i];
        color.a = alpha;
        materials[i]->SetColor(kColor, color);
    }
}

}  // namespace game
