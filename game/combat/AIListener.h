#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class IAlertListener;
struct GeneratedAlert;

/// A character's ears: hears an alert when its distance to the alert is below `Hearing` x the alert's
/// range, and hands it to every component of its object that implements `IAlertListener`, in component
/// order (found at creation). While enabled it is registered in `AIListeners` under its object, which is
/// how a broadcast finds it.
///
/// Template fields: "Hearing" (float >= 0, default 1: factor on every alert's range; 0 hears nothing).
class AIListener : public engine::ComponentOf<AIListener> {
public:
    float Hearing = 1.0f;

    void Load(const nlohmann::json& fields);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Hands the alert to every alert listener of the object.
    void Hear(const GeneratedAlert& alert);

private:
    std::vector<IAlertListener*> _listeners;
};

}  // namespace game
