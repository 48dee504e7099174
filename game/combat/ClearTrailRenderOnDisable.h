#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class TrailRenderer;
}

namespace game {

/// Leaves no streak behind a pooled effect: it caches the trails of its object and children when
/// created, clears them when enabled and when disabled, and, with `ClearOverDistance` > 0, clears them
/// in a frame in which it moved at least that far (a jump).
///
/// Template fields: "ClearOverDistance" (distance, default 0: never by distance).
class ClearTrailRenderOnDisable : public engine::ComponentOf<ClearTrailRenderOnDisable> {
public:
    float ClearOverDistance = 0.0f;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void clear();

    std::vector<engine::TrailRenderer*> _trails;
    glm::vec3 _last{0.0f};
};

}  // namespace game
