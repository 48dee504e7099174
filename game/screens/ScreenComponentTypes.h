#pragma once

namespace game {

/// Registers the side screens and developer tools for templates and scene files: "CommentPanel",
/// "GDPRMenu", "ChangeScenesLoading", "ClearDataResetGuide", "AddSceneTest", "AddForceTest", "ColliderTest".
class ScreenComponentTypes {
public:
    static void Register();
};

}  // namespace game
