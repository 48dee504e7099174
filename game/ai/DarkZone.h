#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/ai/VisibilityType.h"
#include "game/ai/Zone.h"

namespace game {

/// A dark area that shortens the sight of the characters inside it ("OnEnterDarkness",
/// "OnLeaveDarkness").
///
/// Template fields: "Type" (0 a distance, 1 a multiple of the view distance), "DefaultValue" (>= 0, the
/// sight inside), "AlertValue" (>= 0, the sight inside while alerted).
class DarkZone : public Zone<DarkZone> {
public:
    static constexpr std::string_view TypeName = "DarkZone";
    static constexpr std::string_view EnterMessage = "OnEnterDarkness";
    static constexpr std::string_view LeaveMessage = "OnLeaveDarkness";

    VisibilityType Type = VisibilityType::constant;
    float DefaultValue = 4.0f;
    float AlertValue = 10.0f;

    void Load(const nlohmann::json& fields);
};

}  // namespace game
