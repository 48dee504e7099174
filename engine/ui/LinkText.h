#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"

namespace engine {

/// Makes the links of the Text on its node clickable: a click on a link's label raises onLinkClick with
/// the link's name (Text::LinkAt finds it); a click beside the links does nothing. The text must be a ray
/// target for the click to reach it.
class LinkText : public ComponentOf<LinkText>, public IPointerClickHandler {
public:
    /// Raised with the name of the link clicked.
    UiEvent<std::string> onLinkClick;

    /// Raises onLinkClick for the named link, as a click on it does.
    void Click(const std::string& name);
    void OnPointerClick(PointerEventData& data) override;
    /// Reads "onLinkClick" (a list of message listeners, sent with their own argument).
    void Load(const nlohmann::json& fields);
};

}  // namespace engine
