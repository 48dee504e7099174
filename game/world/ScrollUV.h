#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// Scrolls a texture: every frame the main texture ("_MainTex") of its renderer's own material is offset
/// by game time x the speeds, so it stands still while the game is paused. A renderer not set is the
/// node's own; without one nothing happens.
///
/// Template fields: "scrollSpeed_X", "scrollSpeed_Y" (texture widths a second, default 0.5), "renderer"
/// (a renderer reference).
class ScrollUV : public engine::ComponentOf<ScrollUV> {
public:
    float scrollSpeed_X = 0.5f;
    float scrollSpeed_Y = 0.5f;
    engine::Handle<engine::Renderer> renderer;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void Update() override;
};

}  // namespace game
