/*
 * Registers the tasks of the presentation family, one class per call, each under a string equal to
 * its class name. AITasks::Register runs it after the conditions and before the air tasks.
 */
#include "engine/ai/TaskRegistry.h"
#include "game/ai/tasks/AITasks.h"
#include "game/ai/tasks/ChangeTransparent.h"
#include "game/ai/tasks/EnterCD.h"
#include "game/ai/tasks/EnterPlayerFoundMode.h"
#include "game/ai/tasks/EnterTransparent.h"
#include "game/ai/tasks/ExitTransparent.h"
#include "game/ai/tasks/ForceDead.h"
#include "game/ai/tasks/JustShowWarning.h"
#include "game/ai/tasks/SetGuideChangeCoverOnDead.h"
#include "game/ai/tasks/ShowActorWarningTips.h"
#include "game/ai/tasks/WaitCD.h"

namespace game {

void AITasks::RegisterPresentation() {
    engine::TaskRegistry::Register<ShowActorWarningTips>("ShowActorWarningTips");
    engine::TaskRegistry::Register<JustShowWarning>("JustShowWarning");
    engine::TaskRegistry::Register<ChangeTransparent>("ChangeTransparent");
    engine::TaskRegistry::Register<EnterTransparent>("EnterTransparent");
    engine::TaskRegistry::Register<ExitTransparent>("ExitTransparent");
    engine::TaskRegistry::Register<EnterPlayerFoundMode>("EnterPlayerFoundMode");
    engine::TaskRegistry::Register<SetGuideChangeCoverOnDead>("SetGuideChangeCoverOnDead");
    engine::TaskRegistry::Register<ForceDead>("ForceDead");
    // WaitCD and EnterCD sit here while CheckCD is registered with the conditions, so the classes
    // with CD in their names are spread over two families.
    engine::TaskRegistry::Register<WaitCD>("WaitCD");
    engine::TaskRegistry::Register<EnterCD>("EnterCD");
}

}  // namespace game
