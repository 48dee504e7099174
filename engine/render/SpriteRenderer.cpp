/*
 * Turns a sprite's pixel size into a world-size quad and its bounds, and reads the sprite fields
 * from a template.
 */
#include "engine/render/SpriteRenderer.h"

#include <nlohmann/json.hpp>

#include "engine/template/FieldReader.h"

namespace engine {

glm::vec2 SpriteRenderer::Size() const {
    if (!sprite) return glm::vec2(0.0f);
    return glm::vec2(static_cast<float>(sprite->width), static_cast<float>(sprite->height)) / PixelsPerUnit;
}

Bounds SpriteRenderer::DrawnBounds() const {
    // Bounds take half sizes: a 200 by 100 pixel sprite gives extents (1, 0.5, 0).
    return {glm::vec3(0.0f), glm::vec3(Size() * 0.5f, 0.0f)};
}

void SpriteRenderer::Load(const nlohmann::json& fields) {
    LoadRenderer(fields);
    FieldReader::Read(fields, "sprite", sprite);
    FieldReader::Read(fields, "color", color);
    FieldReader::Read(fields, "flipX", flipX);
    FieldReader::Read(fields, "flipY", flipY);
}

}  // namespace engine
