#pragma once

#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "game/ai/GeneratedAlert.h"
#include "game/ai/Util.h"
#include "game/combat/IAlertListener.h"

namespace game::test {

/// Writes down the alerts its object hears; with `queriesOnAlert` it also runs a query of its own into the
/// shared collider buffer when it hears one (as a listener that looks around would).
class HeardAlerts : public engine::ComponentOf<HeardAlerts>, public IAlertListener {
public:
    std::vector<GeneratedAlert> heard;
    bool queriesOnAlert = false;
    void OnAlert(const GeneratedAlert& alert) override {
        heard.push_back(alert);
        if (queriesOnAlert) {
            Util::Colliders.fill(nullptr);
            engine::Physics::OverlapSphereNonAlloc(glm::vec3(500.0f), 1.0f, Util::Colliders);
        }
    }
};

}  // namespace game::test
