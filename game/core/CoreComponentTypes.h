#pragma once

namespace game {

/// Registers the core services' scene components for templates and scene files: "AudioController",
/// "AudioManager", "SoundFxManager", "BGMusic", "EasyCameraShaker", "EasyUIShaker", "EasyDiamondMove",
/// "AdRewardSlot", "AdSdkEvents".
class CoreComponentTypes {
public:
    /// Adds the types, with their field loaders, to the engine's component registry (again replaces them).
    static void Register();
};

}  // namespace game
