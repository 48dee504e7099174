#pragma once

#include <string>

#include "engine/ai/Task.h"
#include "engine/scene/Handle.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ComponentHandle.h"

namespace game {

class Actor;

/// A searchlight on the actor's effect point `lightEP`: true when its beam (50 along the point's
/// forward, against the obstacles) meets the player, who is seen in cover only while aiming unless
/// `IgnoreInCover`. The player and the light are taken once, when the graph starts.
class CheckLightTarget : public engine::ConditionTaskOf<CharacterMotor> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string OnAwake() override;
    bool OnCheck() override;

private:
    std::string lightEP_;
    bool ignoreInCover_ = false;
    ComponentHandle<Actor> player_;
    engine::Handle<engine::Node> light_;
};

}  // namespace game
