/*
 * Adds a yaw offset to the local angles of the agent's node or its fire base, in a single step at
 * the start.
 */
#include "game/ai/tasks/SetAngleYOffset.h"

#include "engine/core/TextFormat.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"

namespace game {

void SetAngleYOffset::Fields(engine::TaskFields& fields) {
    fields.Param("TargetMotor", target_);
    fields.Param("AngleYOffset", angleYOffset_);
    fields.Setting("UseFireBase", useFireBase_);
}

std::string SetAngleYOffset::Label() const {
    return "Set Angle Y Offset " + engine::TextFormat::General(angleYOffset_.Value());
}

void SetAngleYOffset::OnStart() {
    CharacterMotor* agent = Agent();
    engine::Node* pivot = agent->GetNode();
    // The actor's fire base is its "Fire_Base" node, or its own node when it has none.
    if (useFireBase_ && agent->Actor()) {
        if (engine::Node* fireBase = agent->Actor()->FireBase.Get()) pivot = fireBase;
    }
    tempAngle_ = pivot->LocalEulerAngles();
    // The offset is relative to the current angle, so repeated runs add up: from 30 degrees, an
    // offset of 45 gives 75, and a second run gives 120.
    tempAngle_.y += angleYOffset_.Value();
    pivot->SetLocalEulerAngles(tempAngle_);
    EndAction(true);
}

}  // namespace game
