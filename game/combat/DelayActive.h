#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Routine;
}

namespace game {

/// Shows parts of an effect one after another: each time it is enabled, every object of `Gos` is hidden
/// and shown again after its entry of `Delays` in seconds of game time. The two lists pair by index; an
/// object without a delay is left as it is (the template is reported when the lengths differ).
///
/// Template fields: "Gos" (list of node paths), "Delays" (list of seconds, same order).
class DelayActive : public engine::ComponentOf<DelayActive> {
public:
    std::vector<engine::Handle<engine::Node>> Gos;
    std::vector<float> Delays;

    void Load(const nlohmann::json& fields);
    void OnEnable() override;

private:
    engine::Routine showLater(engine::Handle<engine::Node> node, float delay);
};

}  // namespace game
