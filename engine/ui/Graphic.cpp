/*
 * Holds a widget's colour, transition tint and material, and keeps it registered with the layout
 * pass while it is enabled. The shown colour is worked out on each call from colour, tint and
 * canvas groups, so no cached value has to be refreshed when one of them changes. The material is
 * either shared or owned, which ownMaterial_ records; MaterialInstance moves from the first state
 * to the second by copying, and SetMaterial moves back.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/render/Material.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace engine {

Graphic::Graphic(const Graphic& other)
    : Component(other),
      raycastTarget(other.raycastTarget),
      color_(other.color_),
      tint_(other.tint_),
      ownMaterial_(other.ownMaterial_) {
    // A copy owns its own instance when the source did; shared materials stay shared.
    if (other.material_) {
        // A deep copy, so that changing a property on the new widget's material leaves the source
        // widget's look alone.
        material_ = other.ownMaterial_ ? std::make_shared<Material>(*other.material_) : other.material_;
    }
}

void Graphic::SetColor(glm::vec4 color) {
    color_ = color;
}

void Graphic::SetAlpha(float alpha) {
    if (std::isnan(alpha)) {
        Log::Warning("Graphic alpha NaN on {0} becomes 0", Name());
        alpha = 0.0f;
    }
    color_.a = Mathf::Clamp01(alpha);
}

float Graphic::ShownAlpha() const {
    const float alpha = color_.a * tint_.a;
    return GetNode() ? alpha * CanvasGroup::GroupAlpha(*GetNode()) : alpha;
}

glm::vec4 Graphic::ShownColor() const {
    glm::vec4 shown = color_ * tint_;
    // Replaces the alpha instead of multiplying it: the product above already holds colour and
    // tint alpha, and ShownAlpha includes both again along with the groups.
    shown.a = ShownAlpha();
    return shown;
}

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    ownMaterial_ = false;
}

Material& Graphic::MaterialInstance() {
    if (!ownMaterial_) {
        // Runs once per shared material; later calls return the same instance until SetMaterial
        // drops it, so don't keep the reference across that call.
        material_ =
            material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>("UI/Default");
        ownMaterial_ = true;
    }
    return *material_;
}

RectTransform* Graphic::Rect() const {
    return GetNode() ? GetNode()->GetComponent<RectTransform>() : nullptr;
}

Canvas* Graphic::GetCanvas() const {
    return GetNode() ? GetNode()->GetComponentInParent<Canvas>(true) : nullptr;
}

float Graphic::PreferredSize(int, float) const {
    return 0.0f;
}

void Graphic::Awake() {
    if (!Rect()) GetNode()->AddComponent<RectTransform>();
}

void Graphic::OnEnable() {
    UiLayout::Attach(*this);
}

void Graphic::OnDisable() {
    UiLayout::Detach(*this);
}

void Graphic::LayoutChanged() {
    UiLayout::MarkDirty();
}

void Graphic::LoadGraphic(const nlohmann::json& fields) {
    FieldReader::Read(fields, "color", color_);
    FieldReader::Read(fields, "raycastTarget", raycastTarget);
    std::string path;
    if (FieldReader::Read(fields, "material", path) && !path.empty()) {
        material_ = Material::Load(path);
        if (!material_) Log::Warning("UI material {0} not found", path);
    }
}

}  // namespace engine
