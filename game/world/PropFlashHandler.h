#pragma once

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/scene/Component.h"

namespace engine {
class Material;
}

namespace game {

/// The blinking of a weapon pick-up about to vanish: while flashing, the alpha of every material colour
/// "_Color" of the object's mesh renderers follows `FlashCurve` over the game time since the flashing
/// began. `Init` takes the renderers' own materials once, keeps their colours and shows them opaque; the
/// frame work then changes only the alpha and allocates nothing.
///
/// Template fields: "FlashCurve" (the alpha over seconds, keys as animation curves take them).
class PropFlashHandler : public engine::ComponentOf<PropFlashHandler> {
public:
    engine::AnimationCurve FlashCurve;
    /// The flashing runs, since that game time.
    bool flashing = false;
    float startFlashTime = 0.0f;

    void Load(const nlohmann::json& fields);
    /// Not flashing; every material of the mesh renderers below takes its stored colour with alpha 1.
    void Init();
    /// Starts the flashing now.
    void StartFlash();
    void Update() override;

    /// The materials driven and their colours as `Init` found them.
    const std::vector<engine::Material*>& Materials() const { return materials; }

private:
    std::vector<engine::Material*> materials;
    std::vector<glm::vec4> colors;
};

}  // namespace game
