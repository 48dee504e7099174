/*
 * Keeps the list of enabled canvases and gives root canvases their size, scale and place on the
 * screen. Sorting order, scale factor and camera are looked up through the ancestors, so a
 * sub-canvas follows its root unless it overrides the order. Enabling a canvas lists it, installs
 * the layout and sizes its rectangle before marking the layout dirty.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace engine {

namespace {

// Made on first use, so it does not depend on static initialisation order. It holds plain
// pointers, which OnDisable takes out.
std::vector<Canvas*>& EnabledCanvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

const std::vector<Canvas*>& Canvas::ActiveCanvases() {
    return EnabledCanvases();
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* canvas : EnabledCanvases()) {
        if (canvas->IsRootCanvas()) UiLayout::Run(*canvas);
    }
}

bool Canvas::IsRootCanvas() const {
    const Node* parent = GetNode()->Parent();
    return !parent || !parent->GetComponentInParent<Canvas>(true);
}

// Walks to the top without stopping, so with canvases nested several deep the outermost one wins.
Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (Node* node = GetNode()->Parent(); node; node = node->Parent()) {
        if (Canvas* canvas = node->GetComponent<Canvas>()) root = canvas;
    }
    return root;
}

int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting || IsRootCanvas()) return sortingOrder;
    // Not being a root means an ancestor has a canvas, so this lookup cannot come back null.
    return GetNode()->Parent()->GetComponentInParent<Canvas>(true)->EffectiveSortingOrder();
}

float Canvas::ScaleFactor() const {
    if (!IsRootCanvas()) return GetNode()->Parent()->GetComponentInParent<Canvas>(true)->ScaleFactor();
    if (renderMode == RenderMode::WorldSpace) return 1.0f;
    const CanvasScaler* scaler = GetNode()->GetComponent<CanvasScaler>();
    return scaler && scaler->Enabled() ? scaler->ScaleFactor() : 1.0f;
}

Camera* Canvas::EventCamera() const {
    const Canvas* root = this;
    for (Node* node = GetNode()->Parent(); node; node = node->Parent()) {
        if (const Canvas* canvas = node->GetComponent<Canvas>()) root = canvas;
    }
    switch (root->renderMode) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            return root->worldCamera.Get();
        case RenderMode::WorldSpace:
            return root->worldCamera ? root->worldCamera.Get() : Camera::Main();
    }
    return nullptr;
}

glm::vec3 Canvas::WorldToScreenPoint(glm::vec3 world) const {
    if (Camera* camera = EventCamera()) return camera->WorldToScreenPoint(world);
    return {world.x, world.y, 0.0f};
}

// For a 1920 by 1080 screen and scale 2, an overlay's rectangle is 960 by 540, scaled by 2 and
// centred at (960, 540).
void Canvas::UpdateRootRect() {
    if (!IsRootCanvas() || renderMode == RenderMode::WorldSpace) return;
    RectTransform* rect = GetNode()->GetComponent<RectTransform>();
    if (!rect) rect = GetNode()->AddComponent<RectTransform>();
    // The floor keeps a scale factor of 0 from dividing the size by zero.
    const float scale = std::max(ScaleFactor(), 1e-4f);
    Camera* camera = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
    const float width = static_cast<float>(camera ? camera->PixelWidth() : Screen::Width());
    const float height = static_cast<float>(camera ? camera->PixelHeight() : Screen::Height());
    rect->SetAnchorMin(glm::vec2(0.0f));
    rect->SetAnchorMax(glm::vec2(0.0f));
    rect->SetPivot(glm::vec2(0.5f));
    rect->SetSizeDelta(glm::vec2(width, height) / scale);
    // Written only when they change: every pass calls this, and a write would mark the tree's cached
    // transforms stale.
    Node* node = GetNode();
    auto place = [node](glm::quat rotation, glm::vec3 scale) {
        if (node->LocalRotation() != rotation) node->SetLocalRotation(rotation);
        if (node->LocalScale() != scale) node->SetLocalScale(scale);
    };
    // A camera canvas with no camera also comes here and is placed in screen pixels like an
    // overlay.
    if (!camera) {
        place(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(scale));
        rect->SetAnchoredPosition(glm::vec2(width, height) * 0.5f);
        return;
    }
    // World units per screen pixel at the plane distance.
    Node* eye = camera->GetNode();
    const Camera::Projection& projection = camera->GetProjection();
    // An orthographic size of 5 shows 10 units at any distance; a 90 degree field of view at
    // distance 100 shows 2 * 100 * tan(45) = 200.
    float viewHeight = camera->orthographic
                           ? 2.0f * projection.orthographicSize
                           : 2.0f * planeDistance * std::tan(projection.fieldOfView * 0.5f * Mathf::Deg2Rad);
    const glm::vec3 position = eye->Position() + eye->Forward() * planeDistance;
    if (node->Position() != position) node->SetPosition(position);
    if (node->Rotation() != eye->Rotation()) node->SetRotation(eye->Rotation());
    const glm::vec3 parentScale = node->Parent() ? node->Parent()->LossyScale() : glm::vec3(1.0f);
    // Dividing by the parent's scale leaves the intended world scale: 200 units over 1000 pixels
    // at scale 2 is 0.4 per canvas unit. The rotation passed is the node's current one, so only
    // the scale can change.
    place(node->LocalRotation(), glm::vec3(viewHeight / height * scale) / parentScale);
    rect->SetAnchoredPosition(glm::vec2(node->LocalPosition()));
}

void Canvas::Load(const nlohmann::json& fields) {
    int mode = static_cast<int>(renderMode);
    // A number outside the modes is clamped, so 7 gives WorldSpace; when nothing is read the mode
    // stays.
    if (FieldReader::Read(fields, "renderMode", mode))
        renderMode = static_cast<RenderMode>(std::clamp(mode, 0, 2));
    FieldReader::Read(fields, "planeDistance", planeDistance);
    FieldReader::Read(fields, "sortingOrder", sortingOrder);
    FieldReader::Read(fields, "overrideSorting", overrideSorting);
}

void Canvas::Awake() {
    if (!GetNode()->GetComponent<RectTransform>()) GetNode()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    EnabledCanvases().push_back(this);
    UiLayout::Install();
    UpdateRootRect();
    UiLayout::MarkDirty();
}

void Canvas::OnDisable() {
    std::erase(EnabledCanvases(), this);
}

}  // namespace engine
