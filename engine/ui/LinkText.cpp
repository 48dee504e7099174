/*
 * Carries a click from the screen to a named event: the point is converted into the rectangle's
 * own space, Text finds the link there, and Click raises onLinkClick with its name.
 */
#include "engine/ui/LinkText.h"

#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"

namespace engine {

void LinkText::Click(const std::string& name) {
    if (!IsActiveAndEnabled()) return;
    onLinkClick.Invoke(*this, name);
}

void LinkText::OnPointerClick(PointerEventData& data) {
    Text* text = GetComponent<Text>();
    RectTransform* rect = GetComponent<RectTransform>();
    if (!text || !rect) return;
    auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, data.position,
                                                                          data.PressEventCamera());
    if (!local) return;
    // An empty name means no link lies at the point, so the click ends here.
    std::string name = text->LinkAt(*local);
    if (!name.empty()) Click(name);
}

void LinkText::Load(const nlohmann::json& fields) {
    onLinkClick.messages = MessageListener::LoadList(fields, "onLinkClick");
}

}  // namespace engine
