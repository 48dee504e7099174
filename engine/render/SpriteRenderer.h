#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "engine/render/Renderer.h"
#include "engine/resource/Sprite.h"

namespace engine {

/// Draws a sprite on a quad in the node's XY plane, centred on the node, at PixelsPerUnit pixels a world
/// unit. Template fields: the renderer's, "sprite" (resource path), "color", "flipX", "flipY".
class SpriteRenderer : public ComponentOf<SpriteRenderer, Renderer> {
public:
    /// Sprite pixels per world unit.
    static constexpr float PixelsPerUnit = 100.0f;

    /// The sprite drawn (none: nothing is drawn).
    std::optional<Sprite> sprite;
    /// Tint (r, g, b, a).
    glm::vec4 color{1.0f};
    bool flipX = false;
    bool flipY = false;

    /// The quad's size in world units of the node's space.
    glm::vec2 Size() const;
    void Load(const nlohmann::json& fields);

protected:
    Bounds DrawnBounds() const override;
};

}  // namespace engine
