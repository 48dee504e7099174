#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// A sprite that fills the main camera's view: at its first frame it takes its node's sprite renderer and
/// draws it late among the transparent objects (render queue 2980); every frame it turns the main camera
/// back to no rotation, places itself at local (camera x, camera y, `distance`) and scales the sprite to
/// the view's width and height at that distance (orthographic: twice the camera's size high, as wide as
/// the screen's shape makes it; perspective: from the field of view and the camera's aspect). Without a
/// main camera, a sprite renderer or a sprite of some size it stays as it is.
///
/// Template fields: "distance" (units in front of the camera, default 1).
class SpriteFull : public engine::ComponentOf<SpriteFull> {
public:
    static constexpr int RenderQueue = 2980;

    float distance = 1.0f;
    engine::Handle<engine::SpriteRenderer> spriteRenderer;

    void Load(const nlohmann::json& fields);
    void Start() override;
    void Update() override;
};

}  // namespace game
