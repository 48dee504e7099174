/*
 * Keeps one pending haptic level, so that several requests between two DoShake calls give at most
 * one pulse. The setting is checked both when a request is stored and when it is emitted.
 */
#include "game/core/feedback/ShakeManager.h"

#include "game/core/MenuSettings.h"
#include "sdk/Haptics.h"

namespace game {

namespace {

// The last request wins, not the strongest: heavy, then light, leaves 1.
void Request(int level) {
    if (MenuSettings::EnableShake()) ShakeManager::ShakeType = level;
}

}  // namespace

void ShakeManager::LightShake() {
    Request(1);
}

void ShakeManager::MediumShake() {
    Request(2);
}

void ShakeManager::HeavyShake() {
    Request(3);
}

void ShakeManager::DoShake() {
    if (MenuSettings::EnableShake()) {
        switch (ShakeType) {
            case 1:
                sdk::Haptics::LightImpact();
                break;
            case 2:
                sdk::Haptics::MediumImpact();
                break;
            case 3:
                sdk::Haptics::HeavyImpact();
                break;
            default:
                break;
        }
    }
    // Cleared even with vibration off, so a stale request can't fire once it is turned on again.
    ShakeType = 0;
}

}  // namespace game
