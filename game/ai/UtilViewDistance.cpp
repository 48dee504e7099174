// The view distance through the area markers, one of the AI's helpers.

#include <algorithm>

#include "game/ai/DarkZone.h"
#include "game/ai/GrassZone.h"
#include "game/ai/LightZone.h"
#include "game/ai/Util.h"

namespace game {

namespace {

float ZoneValue(VisibilityType type, float value, float viewDistance) {
    return type == VisibilityType::multiplier ? value * viewDistance : value;
}

}  // namespace

float Util::GetViewDistance(float viewDistance, std::span<const ComponentHandle<DarkZone>> darkZones,
                            std::span<const ComponentHandle<LightZone>> lightZones,
                            std::span<const ComponentHandle<GrassZone>> grassZones, bool isAlerted) {
    float result = viewDistance;
    for (const auto& handle : darkZones) {
        if (const DarkZone* zone = handle.Get())
            result = std::min(result, ZoneValue(zone->Type, isAlerted ? zone->AlertValue : zone->DefaultValue,
                                                viewDistance));
    }
    for (const auto& handle : lightZones) {
        if (const LightZone* zone = handle.Get())
            result = std::max(result, ZoneValue(zone->Type, zone->Value, viewDistance));
    }
    for (const auto& handle : grassZones) {
        if (const GrassZone* zone = handle.Get())
            result = std::min(result, ZoneValue(zone->Type, isAlerted ? zone->AlertValue : zone->DefaultValue,
                                                viewDistance));
    }
    return result;
}

}  // namespace game
