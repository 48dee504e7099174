#pragma once

#include "engine/ai/Task.h"
#include "game/ai/HelicopterController.h"

namespace game {

/// Raises the helicopter's engine force by `Height` and succeeds at once. Each run adds again; nothing
/// lowers it. `Speed` is read from the graph but not used.
class TakeFlight : public engine::ActionTaskOf<HelicopterController> {
public:
    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;

private:
    float height_ = 10.0f;
    float speed_ = 3.0f;
    float arriveHeight_ = 0.0f;
};

}  // namespace game
