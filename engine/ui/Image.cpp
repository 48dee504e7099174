/*
 * Holds the sprite and fill settings of an image widget and reports the sprite's pixel size to
 * layout as its preferred size. The own sprite drives the name, native size and preferred size; an
 * override sprite changes only what is shown.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"

namespace engine {

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
    // Setting the same sprite again returns early, so it does not trigger another layout pass.
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    LayoutChanged();
}

const std::string& Image::SpriteName() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return sprite_ ? sprite_->name : none;
}

void Image::SetFillAmount(float amount) {
    if (std::isnan(amount)) {
        Log::Warning("Image fill amount NaN on {0} becomes 0", Name());
        amount = 0.0f;
    }
    fillAmount_ = Mathf::Clamp01(amount);
}

void Image::SetNativeSize() {
    RectTransform* rect = Rect();
    if (!sprite_ || !rect) return;
    // Brings both anchors to one point first, so that the size delta is the size itself and not an
    // addition to a stretched span.
    rect->SetAnchorMax(rect->AnchorMin());
    rect->SetSizeDelta({static_cast<float>(sprite_->width), static_cast<float>(sprite_->height)});
}

float Image::PreferredSize(int axis, float) const {
    if (!sprite_) return 0.0f;
    return static_cast<float>(axis == 0 ? sprite_->width : sprite_->height);
}

void Image::Load(const nlohmann::json& fields) {
    LoadGraphic(fields);
    std::string sprite;
    if (FieldReader::Read(fields, "sprite", sprite)) sprite_ = SpriteAtlas::LoadSprite(sprite);
    int value = static_cast<int>(type);
    // The clamp keeps the cast on a declared enumerator: a value of 7 becomes 3, Filled.
    if (FieldReader::Read(fields, "imageType", value)) type = static_cast<Type>(std::clamp(value, 0, 3));
    value = static_cast<int>(fillMethod);
    if (FieldReader::Read(fields, "fillMethod", value))
        fillMethod = static_cast<FillMethod>(std::clamp(value, 0, 4));
    float amount = fillAmount_;
    if (FieldReader::Read(fields, "fillAmount", amount)) SetFillAmount(amount);
    FieldReader::Read(fields, "fillOrigin", fillOrigin);
    FieldReader::Read(fields, "fillClockwise", fillClockwise);
    FieldReader::Read(fields, "preserveAspect", preserveAspect);
}

}  // namespace engine
