// The view distance through the area markers, one of the AI's helpers.

#include <algorithm>

#include "engine/core/Finite.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/ai/DarkZone.h"
#include "game/ai/GrassZone.h"
#include "game/ai/LightZone.h"
#include "game/ai/Util.h"
#include "game/core/Layers.h"

namespace game {

namespace {

float ZoneValue(VisibilityType type, float value, float viewDistance) {
    return type == VisibilityType::multiplier ? value * viewDistance : value;
}

// The zone behind a handle while it is a working marker: one destroyed, switched off or on an inactive
// object no longer changes anyone's sight, even for a character that never heard it leave.
template <typename T>
const T* Live(const ComponentHandle<T>& handle) {
    const T* zone = handle.Get();
    return zone && zone->IsActiveAndEnabled() ? zone : nullptr;
}

// Collects the marker of kind T on an overlapped collider's object, once.
template <typename T>
void Collect(std::vector<ComponentHandle<T>>& zones, const engine::Node* node) {
    T* zone = T::Get(node);
    if (zone && std::find(zones.begin(), zones.end(), ComponentHandle<T>(zone)) == zones.end())
        zones.push_back(zone);
}

}  // namespace

std::vector<ComponentHandle<DarkZone>>& Util::DarkZones() {
    static std::vector<ComponentHandle<DarkZone>> zones;
    return zones;
}

std::vector<ComponentHandle<LightZone>>& Util::LightZones() {
    static std::vector<ComponentHandle<LightZone>> zones;
    return zones;
}

std::vector<ComponentHandle<GrassZone>>& Util::GrassZones() {
    static std::vector<ComponentHandle<GrassZone>> zones;
    return zones;
}

float Util::GetViewDistance(float viewDistance, std::span<const ComponentHandle<DarkZone>> darkZones,
                            std::span<const ComponentHandle<LightZone>> lightZones,
                            std::span<const ComponentHandle<GrassZone>> grassZones, bool isAlerted) {
    float result = viewDistance;
    for (const auto& handle : darkZones) {
        if (const DarkZone* zone = Live(handle))
            result = std::min(result, ZoneValue(zone->Type, isAlerted ? zone->AlertValue : zone->DefaultValue,
                                                viewDistance));
    }
    for (const auto& handle : lightZones) {
        if (const LightZone* zone = Live(handle))
            result = std::max(result, ZoneValue(zone->Type, zone->Value, viewDistance));
    }
    for (const auto& handle : grassZones) {
        if (const GrassZone* zone = Live(handle))
            result = std::min(result, ZoneValue(zone->Type, isAlerted ? zone->AlertValue : zone->DefaultValue,
                                                viewDistance));
    }
    return result;
}

float Util::GetViewDistance(glm::vec3 position, float viewDistance, bool isAlerted) {
    auto& dark = DarkZones();
    auto& light = LightZones();
    auto& grass = GrassZones();
    // Cleared, not shrunk: the lists keep the room of the most zones met, so a steady frame allocates
    // nothing.
    dark.clear();
    light.clear();
    grass.clear();
    if (engine::IsFinite(position)) {
        const int count = engine::Physics::OverlapSphereNonAlloc(
            position, 0.0f, Colliders, static_cast<uint32_t>(Layers::Get().ZonesLayerMask),
            engine::QueryTriggers::Collide);
        for (int i = 0; i < count; ++i) {
            const engine::Collider* collider = Colliders[static_cast<size_t>(i)];
            const engine::Node* node = collider ? collider->GetNode() : nullptr;
            if (!node) continue;
            Collect(dark, node);
            Collect(light, node);
            Collect(grass, node);
        }
    }
    return GetViewDistance(viewDistance, dark, light, grass, isAlerted);
}

}  // namespace game
