/*
 * Swings the actor's fire base through a fixed arc about the vertical axis. The centre direction
 * is taken once, at awake or else at the first start that finds a fire base, so later runs do not
 * drift. Each tick works out the angle afresh from the elapsed time.
 */
#include "game/ai/tasks/FireBaseRotate.h"

#include "engine/core/Quat.h"
#include "engine/scene/Node.h"
#include "game/actors/Actor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

void FireBaseRotate::Fields(engine::TaskFields& fields) {
    fields.Setting("Angle", angle_);
    fields.Setting("Duration", duration_);
    fields.Setting("PingPong", pingPong_);
}

engine::Node* FireBaseRotate::fireBase() const {
    const Actor* actor = Agent() ? Agent()->Actor() : nullptr;
    return actor ? actor->FireBase.Get() : nullptr;
}

std::string FireBaseRotate::OnAwake() {
    // The sweep is always around the facing the turret had when the graph was bound.
    if (engine::Node* base = fireBase()) {
        currentAim_ = base->Forward();
        hasAim_ = true;
    }
    return {};
}

void FireBaseRotate::OnStart() {
    engine::Node* base = fireBase();
    if (!base) {
        EndAction(false);
        return;
    }
    if (!hasAim_) {
        currentAim_ = base->Forward();
        hasAim_ = true;
    }
    startTime_ = TaskRules::Now();
    // The sign must flip before the rate is derived, since both the start angle and the rate come
    // from it. The first run is flipped too.
    if (pingPong_) angle_ = -angle_;
    if (duration_ > 0.0f) deltaAngle_ = angle_ / duration_;
}

void FireBaseRotate::OnUpdate() {
    engine::Node* base = fireBase();
    if (!base) {
        EndAction(false);
        return;
    }
    const float elapsed = TaskRules::Now() - startTime_;
    // With an angle of 90 over 3 seconds the rate is 30, so this goes from -45 through 0 to 45.
    const float angle = elapsed * deltaAngle_ - angle_ / 2.0f;
    const glm::vec3 forward = engine::Quat::AngleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f)) * currentAim_;
    base->SetRotation(engine::Quat::LookRotation(forward));
    if (elapsed >= duration_) EndAction(true);
}

}  // namespace game
