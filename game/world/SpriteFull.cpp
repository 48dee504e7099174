/*
 * Stretches a sprite over the main camera's view, measuring the view again each frame so that zoom
 * and screen changes are followed. Start must have found the renderer, or Update does nothing.
 */
#include "game/world/SpriteFull.h"

#include <cmath>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace game {

void SpriteFull::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "distance", distance);
}

void SpriteFull::Start() {
    spriteRenderer = GetNode()->GetComponent<engine::SpriteRenderer>();
    if (engine::SpriteRenderer* sprite = spriteRenderer.Get())
        if (engine::Material* material = sprite->GetMaterial()) material->SetRenderQueue(RenderQueue);
}

void SpriteFull::Update() {
    engine::Camera* camera = engine::Camera::Main();
    engine::SpriteRenderer* sprite = spriteRenderer.Get();
    if (!camera || !sprite) return;
    engine::Node* view = camera->GetNode();
    view->SetRotation(engine::Quat::Identity());
    float height = 0.0f;
    float width = 0.0f;
    if (camera->orthographic) {
        height = 2.0f * camera->orthographicSize;
        // Converted to float before dividing, as integer division would lose the ratio: size 5 on
        // a 1920 by 1080 screen gives height 10 and width about 17.8.
        width = height / static_cast<float>(engine::Screen::Height()) *
                static_cast<float>(engine::Screen::Width());
    } else {
        // Half the angle gives half the height: 60 degrees at distance 1 gives about 1.15.
        height = distance * 2.0f * std::tan(glm::radians(camera->fieldOfView * 0.5f));
        width = height * camera->Aspect();
    }
    const glm::vec3 at = view->Position();
    GetNode()->SetLocalPosition(glm::vec3(at.x, at.y, distance));
    const glm::vec2 size = sprite->Size();
    // Guards the divisions below; the position has already been updated by then.
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    GetNode()->SetLocalScale(glm::vec3(width / size.x, height / size.y, 0.0f));
}

}  // namespace game
