#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/ai/VisibilityType.h"
#include "game/ai/Zone.h"

namespace game {

/// A grass area that hides the crouching characters inside it ("OnEnterGrass", "OnLeaveGrass").
///
/// Template fields: "Type" (0 a distance, 1 a multiple of the view distance), "DefaultValue" (>= 0, the
/// sight inside), "AlertValue" (>= 0, the sight inside while alerted).
class GrassZone : public Zone<GrassZone> {
public:
    static constexpr std::string_view TypeName = "GrassZone";
    static constexpr std::string_view EnterMessage = "OnEnterGrass";
    static constexpr std::string_view LeaveMessage = "OnLeaveGrass";

    VisibilityType Type = VisibilityType::constant;
    float DefaultValue = 1.0f;
    float AlertValue = 6.0f;

    void Load(const nlohmann::json& fields);
};

}  // namespace game
