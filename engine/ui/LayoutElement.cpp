/*
 * Loads a node's size overrides and keeps the component attached to the layout pass while it is
 * enabled. The values are plain public fields that notify nobody, so code that changes one at run
 * time must call SetDirty afterwards.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/template/FieldReader.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void LayoutElement::SetDirty() {
    UiLayout::MarkDirty();
}

void LayoutElement::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "ignoreLayout", ignoreLayout);
    FieldReader::Read(fields, "minWidth", minWidth);
    FieldReader::Read(fields, "minHeight", minHeight);
    FieldReader::Read(fields, "preferredWidth", preferredWidth);
    FieldReader::Read(fields, "preferredHeight", preferredHeight);
    FieldReader::Read(fields, "flexibleWidth", flexibleWidth);
    FieldReader::Read(fields, "flexibleHeight", flexibleHeight);
}

void LayoutElement::OnEnable() {
    UiLayout::Attach(*this);
}

void LayoutElement::OnDisable() {
    UiLayout::Detach(*this);
}

}  // namespace engine
