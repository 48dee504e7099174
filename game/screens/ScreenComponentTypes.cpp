/*
 * Ties names to component types, so that templates and scene files can ask for the side screens
 * and test components by name.
 */
#include "game/screens/ScreenComponentTypes.h"

#include "engine/template/ComponentRegistry.h"
#include "game/screens/AddForceTest.h"
#include "game/screens/AddSceneTest.h"
#include "game/screens/ChangeScenesLoading.h"
#include "game/screens/ClearDataResetGuide.h"
#include "game/screens/ColliderTest.h"
#include "game/screens/CommentPanel.h"
#include "game/screens/GDPRMenu.h"

namespace game {

// Each string is the key that data files use, so it must stay the same even if its class is
// renamed. A new screen component needs its own line here.
void ScreenComponentTypes::Register() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<CommentPanel>("CommentPanel");
    ComponentRegistry::Register<GDPRMenu>("GDPRMenu");
    ComponentRegistry::Register<ChangeScenesLoading>("ChangeScenesLoading");
    ComponentRegistry::Register<ClearDataResetGuide>("ClearDataResetGuide");
    ComponentRegistry::Register<AddSceneTest>("AddSceneTest");
    ComponentRegistry::Register<AddForceTest>("AddForceTest");
    ComponentRegistry::Register<ColliderTest>("ColliderTest");
}

}  // namespace game
