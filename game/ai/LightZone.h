#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/ai/VisibilityType.h"
#include "game/ai/Zone.h"

namespace game {

/// A lit area that gives the characters inside it back their sight ("OnEnterLight", "OnLeaveLight").
///
/// Template fields: "Type" (0 a distance, 1 a multiple of the view distance), "Value" (>= 0, the sight
/// inside).
class LightZone : public Zone<LightZone> {
public:
    static constexpr std::string_view TypeName = "LightZone";
    static constexpr std::string_view EnterMessage = "OnEnterLight";
    static constexpr std::string_view LeaveMessage = "OnLeaveLight";

    VisibilityType Type = VisibilityType::multiplier;
    float Value = 1.0f;

    void Load(const nlohmann::json& fields);
};

}  // namespace game
