/*
 * Ties the UI classes to the strings that data files use for them, and tells scripted input where
 * a node sits on the screen. Registration fills the component name table first, then the clip
 * target table, and last hands over the screen point function. A clip target is a name with two
 * plain functions: one finds the component on a node, the other writes a single float to it. The
 * two share no type check, so each pair has to agree on the component class.
 */
#include "engine/ui/UiModule.h"

#include "engine/anim/ClipTargets.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/render/Camera.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Collider2D.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LinkText.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

// Gives every lookup the same signature whatever the component type, so its address fits the clip
// target table. The result is null when the node has no such component.
template <typename T>
Component* FindComponent(Node& node) {
    return node.GetComponent<T>();
}

// The downcast is unchecked; it holds because this setter is registered together with the
// CanvasGroup lookup.
void SetGroupAlpha(Component& component, float value) {
    static_cast<CanvasGroup&>(component).SetAlpha(value);
}

// Reads the whole colour, replaces one channel and writes it back, so separate curves can drive
// separate channels. With (1, 1, 1, 1), writing 0.5 through channel 3 gives (1, 1, 1, 0.5).
// Channel must be 0 to 3.
template <int Channel>
void SetColorChannel(Component& component, float value) {
    auto& graphic = static_cast<Graphic&>(component);
    glm::vec4 color = graphic.Color();
    color[Channel] = value;
    graphic.SetColor(color);
}

void SetFillAmount(Component& component, float value) {
    static_cast<Image&>(component).SetFillAmount(value);
}

// Axis 0 is x and 1 is y; the other coordinate keeps its current value. Writing 5 to axis 1 of
// (10, 20) gives (10, 5).
template <int Axis>
void SetAnchoredPosition(Component& component, float value) {
    auto& rect = static_cast<RectTransform&>(component);
    glm::vec2 position = rect.AnchoredPosition();
    position[Axis] = value;
    rect.SetAnchoredPosition(position);
}

template <int Axis>
void SetSizeDelta(Component& component, float value) {
    auto& rect = static_cast<RectTransform&>(component);
    glm::vec2 size = rect.SizeDelta();
    size[Axis] = value;
    rect.SetSizeDelta(size);
}

/// The widget properties animation clips may drive; "color.*" is the node's graphic (image, raw image or
/// text).
void RegisterClipTargets() {
    ClipTargets::Register("CanvasGroup.alpha", &FindComponent<CanvasGroup>, &SetGroupAlpha);
    // The channel number has to match the letter in the name: r, g, b, a are 0 to 3.
    ClipTargets::Register("color.r", &FindComponent<Graphic>, &SetColorChannel<0>);
    ClipTargets::Register("color.g", &FindComponent<Graphic>, &SetColorChannel<1>);
    ClipTargets::Register("color.b", &FindComponent<Graphic>, &SetColorChannel<2>);
    ClipTargets::Register("color.a", &FindComponent<Graphic>, &SetColorChannel<3>);
    ClipTargets::Register("Image.fillAmount", &FindComponent<Image>, &SetFillAmount);
    ClipTargets::Register("anchoredPosition.x", &FindComponent<RectTransform>, &SetAnchoredPosition<0>);
    ClipTargets::Register("anchoredPosition.y", &FindComponent<RectTransform>, &SetAnchoredPosition<1>);
    ClipTargets::Register("sizeDelta.x", &FindComponent<RectTransform>, &SetSizeDelta<0>);
    ClipTargets::Register("sizeDelta.y", &FindComponent<RectTransform>, &SetSizeDelta<1>);
}

}  // namespace

// The strings are a contract with data files: when a class is renamed, its string must stay or
// files using it no longer match.
void UiModule::RegisterComponents() {
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<LayoutElement>("LayoutElement");
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<Mask>("Mask");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<LinkText>("LinkText");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
    ComponentRegistry::Register<PolygonCollider2D>("PolygonCollider2D");
    RegisterClipTargets();
    InputScriptPlayer::SetNodeLocator(&ScreenPointOf);
}

std::optional<glm::vec2> UiModule::ScreenPointOf(Node& node) {
    // The rectangle is tried first, so a node that has one never depends on a main camera.
    if (RectTransform* rect = node.GetComponent<RectTransform>()) return rect->ScreenRect().Center();
    // The vec2 conversion keeps only the x and y of the projected point.
    if (Camera* camera = Camera::Main()) return glm::vec2(camera->WorldToScreenPoint(node.Position()));
    return std::nullopt;
}

}  // namespace engine
