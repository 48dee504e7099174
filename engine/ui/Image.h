#pragma once

#include <memory>

#include "engine/resource/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A sprite shown in the node's rectangle, tinted by the colour; a filled image shows only a fraction
/// of it. An image without a sprite (none) shows its colour and stays valid.
class Image : public ComponentOf<Image, Graphic> {
public:
    /// How the sprite fills the rectangle.
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    /// How a filled image is cut.
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    /// The sprite shown (null: none).
    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
    /// Shows another sprite (null: none).
    void SetSprite(std::shared_ptr<const Sprite> sprite);
    /// The sprite's name, "" for none.
    const std::string& SpriteName() const;
    /// A sprite shown instead of the own one (a selectable's sprite swap; null: none).
    void SetOverrideSprite(std::shared_ptr<const Sprite> sprite) { override_ = std::move(sprite); }
    /// The sprite shown: the override, else the own one.
    const std::shared_ptr<const Sprite>& ShownSprite() const { return override_ ? override_ : sprite_; }
    /// How the sprite fills the rectangle.
    Type type = Type::Simple;
    /// How a filled image is cut.
    FillMethod fillMethod = FillMethod::Horizontal;
    /// The edge or corner the fill starts from.
    int fillOrigin = 0;
    /// Radial fills run clockwise.
    bool fillClockwise = true;
    /// Keep the sprite's aspect inside the rectangle.
    bool preserveAspect = false;
    /// The fraction shown by a filled image, 0..1.
    float FillAmount() const { return fillAmount_; }
    /// Sets the fraction (clamped to 0..1; NaN becomes 0 with a warning).
    void SetFillAmount(float amount);
    /// Sizes the rectangle to the sprite's pixel size (no change without a sprite).
    void SetNativeSize();

    /// The sprite's width or height.
    float PreferredSize(int axis, float width = -1.0f) const override;
    /// Reads "sprite" (a resource path or "atlas#name"), "color", "imageType", "fillMethod", "fillAmount",
    /// "fillOrigin", "fillClockwise", "preserveAspect", "raycastTarget", "material".
    void Load(const nlohmann::json& fields);

private:
    std::shared_ptr<const Sprite> sprite_;
    std::shared_ptr<const Sprite> override_;
    float fillAmount_ = 1.0f;
};

}  // namespace engine
