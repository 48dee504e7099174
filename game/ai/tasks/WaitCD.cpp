/*
 * Waits out a cooldown by comparing the run's elapsed time with a limit worked out anew at each
 * tick. OnStart draws only the random offset, so a cooldown factor that changes during the wait
 * moves its end.
 */
#include "game/ai/tasks/WaitCD.h"

#include "engine/core/Random.h"
#include "engine/core/TextFormat.h"
#include "game/actors/Actor.h"

namespace game {

void WaitCD::Fields(engine::TaskFields& fields) {
    fields.Param("waitTime", waitTime_);
    fields.Setting("finishStatus", finishStatus_, FinishStatus::Failure, FinishStatus::Success);
    fields.Setting("RandomOffsetMin", randomOffsetMin_);
    fields.Setting("RandomOffsetMax", randomOffsetMax_);
}

float WaitCD::Factor() const {
    // Without an agent or actor the factor is 1, which leaves the wait unscaled.
    const Actor* actor = Agent() ? Agent()->Actor() : nullptr;
    return actor ? actor->AttackCDFactor() : 1.0f;
}

void WaitCD::OnStart() {
    offset_ = engine::Random::Range(randomOffsetMin_, randomOffsetMax_);
}

void WaitCD::OnUpdate() {
    // The factor scales the offset too: a waitTime of 2, an offset of 0.5 and a factor of 0.8 end
    // the wait at 2 seconds.
    if (ElapsedTime() < (waitTime_.Value() + offset_) * Factor()) return;
    EndAction(finishStatus_ == FinishStatus::Success);
}

// The random offset is left out, so the real wait can differ from the text.
std::string WaitCD::Label() const {
    std::string seconds;
    if (Agent()) {
        seconds = engine::TextFormat::General(waitTime_.Value() * Factor());
    } else if (waitTime_.IsLinked()) {
        seconds = "$" + waitTime_.Name();
    } else {
        seconds = engine::TextFormat::General(waitTime_.Value());
    }
    return "Wait " + seconds + " sec.";
}

}  // namespace game
