#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Canvas;
class Material;
class RectTransform;

/// Base of the widgets that show something in their rectangle (image, raw image, text): a colour, a
/// material and whether pointer rays hit it. Derive as `class Image : public ComponentOf<Image, Graphic>`.
class Graphic : public Component {
public:
    /// Colour (r, g, b, a in 0..1), multiplied with the material and the picture.
    glm::vec4 Color() const { return color_; }
    /// Sets the colour.
    void SetColor(glm::vec4 color);
    /// Alpha of the colour.
    float Alpha() const { return color_.a; }
    /// Sets the alpha of the colour (clamped to 0..1; NaN becomes 0 with a warning).
    void SetAlpha(float alpha);
    /// The alpha shown: the colour's and the tint's alpha times every canvas group above.
    float ShownAlpha() const;
    /// Colour a selectable's transition multiplies in (white when none).
    glm::vec4 Tint() const { return tint_; }
    /// Sets the transition tint.
    void SetTint(glm::vec4 tint) { tint_ = tint; }
    /// The colour shown: colour times tint, its alpha with the canvas groups.
    glm::vec4 ShownColor() const;
    /// Whether pointer rays hit this graphic.
    bool raycastTarget = true;

    /// The material shared with others (null: the default UI material).
    const std::shared_ptr<Material>& SharedMaterial() const { return material_; }
    /// Shares a material (drops this widget's own instance).
    void SetMaterial(std::shared_ptr<Material> material);
    /// This widget's own material instance: a copy of the shared one made on first use (an empty
    /// material without one), so that its properties can change without touching other widgets.
    Material& MaterialInstance();
    /// True once this widget has its own instance.
    bool HasMaterialInstance() const { return ownMaterial_; }

    /// The rectangle of this node (added when missing once the widget wakes).
    RectTransform* Rect() const;
    /// The canvas this widget is drawn on (null outside a canvas).
    Canvas* GetCanvas() const;
    /// Preferred size along an axis (0 width, 1 height) for layout groups and fitters; width is the
    /// laid-out width (negative: the rectangle's), which a wrapping text's height depends on.
    virtual float PreferredSize(int axis, float width = -1.0f) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Graphic() = default;
    Graphic(const Graphic& other);
    Graphic& operator=(const Graphic& other) = delete;
    /// Reads "color", "raycastTarget", "material" (a resource path).
    void LoadGraphic(const nlohmann::json& fields);
    /// Tells the layout pass that the preferred size may have changed.
    static void LayoutChanged();

private:
    glm::vec4 color_{1.0f};
    glm::vec4 tint_{1.0f};
    std::shared_ptr<Material> material_;
    bool ownMaterial_ = false;
};

}  // namespace engine
