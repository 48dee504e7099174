/*
 * A two-phase switch: isInTransparent_ selects which wait applies, and OnUpdate keeps the task
 * running until that wait is over, makes the change and succeeds.
 */
#include "game/ai/tasks/ChangeTransparent.h"

#include "game/actors/Actor.h"
#include "game/ai/tasks/TaskRules.h"

namespace game {

void ChangeTransparent::Fields(engine::TaskFields& fields) {
    fields.Setting("Duration", duration_);
    fields.Setting("CD", cd_);
}

std::string ChangeTransparent::OnAwake() {
    // Without a motor the task fails when run; there is no one to turn transparent.
    if (Agent()) Enter();
    return {};
}

void ChangeTransparent::Enter() {
    if (Actor* actor = Agent()->Actor()) actor->EnterTransparentMat();
    // Stamped even without an actor, so the phases keep their timing.
    enterTime_ = TaskRules::Now();
    isInTransparent_ = true;
}

void ChangeTransparent::OnUpdate() {
    const float now = TaskRules::Now();
    if (isInTransparent_) {
        if (now - enterTime_ < duration_) return;
        if (Actor* actor = Agent()->Actor()) actor->ExitTransparentMat();
        // The visible wait counts from this moment, including time between runs.
        exitTime_ = now;
        isInTransparent_ = false;
        EndAction(true);
        return;
    }
    if (now - exitTime_ < cd_) return;
    Enter();
    EndAction(true);
}

}  // namespace game
