// The widget tweens: value tweens on a widget's own setters, linked to the widget so that they end with it.
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Lets each widget tween return an empty handle for null before its lambdas would use the pointer.
bool Present(const Object* widget) {
    if (!widget) Log::Error("Tween of a null widget refused");
    return widget != nullptr;
}

}  // namespace

// The lambdas hold the bare pointer; the link makes the manager end the tween once the widget is
// gone, before it would call them again. The start position is read through the getter when the
// tween starts, not here.
Tween Tween::AnchoredMove(RectTransform* rect, glm::vec2 position, float duration) {
    if (!Present(rect)) return Tween();
    return To([rect] { return rect->AnchoredPosition(); },
              [rect](glm::vec2 p) { rect->SetAnchoredPosition(p); }, position, duration)
        .SetLink(rect);
}

Tween Tween::Fade(Graphic* graphic, float alpha, float duration) {
    if (!Present(graphic)) return Tween();
    return To([graphic] { return graphic->Alpha(); }, [graphic](float a) { graphic->SetAlpha(a); }, alpha,
              duration)
        .SetLink(graphic);
}

Tween Tween::Fade(CanvasGroup* group, float alpha, float duration) {
    if (!Present(group)) return Tween();
    return To([group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, alpha, duration)
        .SetLink(group);
}

// All four components blend together, alpha included.
Tween Tween::Color(Graphic* graphic, glm::vec4 color, float duration) {
    if (!Present(graphic)) return Tween();
    return To([graphic] { return graphic->Color(); }, [graphic](glm::vec4 c) { graphic->SetColor(c); }, color,
              duration)
        .SetLink(graphic);
}

}  // namespace engine
