/*
 * Holds how each axis of a rectangle is fitted to its content and takes part in the UiLayout pass
 * only between enable and disable.
 */
#include "engine/ui/ContentSizeFitter.h"

#include <algorithm>

#include "engine/template/FieldReader.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void ContentSizeFitter::SetDirty() {
    UiLayout::MarkDirty();
}

// Numbers beyond the modes clamp to the nearest one, so 5 becomes PreferredSize; missing fields
// keep their value.
void ContentSizeFitter::Load(const nlohmann::json& fields) {
    int fit = static_cast<int>(horizontalFit);
    if (FieldReader::Read(fields, "horizontalFit", fit))
        horizontalFit = static_cast<FitMode>(std::clamp(fit, 0, 2));
    fit = static_cast<int>(verticalFit);
    if (FieldReader::Read(fields, "verticalFit", fit))
        verticalFit = static_cast<FitMode>(std::clamp(fit, 0, 2));
}

void ContentSizeFitter::OnEnable() {
    UiLayout::Attach(*this);
}

void ContentSizeFitter::OnDisable() {
    UiLayout::Detach(*this);
}

}  // namespace engine
