#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace engine {

class RenderTexture;

/// A texture shown in the node's rectangle: a picture by resource path or a render target (a camera's
/// view of a weapon or a character), with the part of it shown as a UV rectangle.
class RawImage : public ComponentOf<RawImage, Graphic> {
public:
    /// The part of the texture shown, in 0..1 texture coordinates.
    engine::Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    /// The texture shown (empty: none).
    const TextureValue& Texture() const { return texture_; }
    /// Shows a picture by resource path.
    void SetTexture(std::string path);
    /// Shows a render target.
    void SetTexture(std::shared_ptr<RenderTexture> target);
    /// Sizes the rectangle to a render target's pixel size (no change for a picture or none).
    void SetNativeSize();
    /// The render target's width or height (0 otherwise).
    float PreferredSize(int axis, float width = -1.0f) const override;
    /// Reads "texture" (a resource path), "uvRect" ([x, y, width, height]), "color", "raycastTarget",
    /// "material".
    void Load(const nlohmann::json& fields);

private:
    TextureValue texture_;
};

}  // namespace engine
