#pragma once

namespace game {

/// The features the menus, the tutorial and the hints open step by step.
enum class ModuleType : int {
    Chest = 0,
    Talent = 1,
    EquipGuideAndLevelDropEquip = 2,
    HighChestGuide = 3,
    CommentGuide = 4,
    Equipment = 5,
};

/// Whether the feature is open for the current profile and tuning constants. It lives beside the profile
/// rather than in GameHelper because it reads the profile and the tables, which sit above game/core.
bool CheckModuleOpen(ModuleType type);

}  // namespace game
