#pragma once

namespace game {

/// Registers the core services' scene components for templates and scene files: "AudioController",
/// "AudioManager", "SoundFxManager", "BGMusic", "EasyCameraShaker", "EasyUIShaker", "EasyDiamondMove",
/// "AdRewardSlot".
class CoreComponentTypes {
public:
    static void Register();
};

}  // namespace game
