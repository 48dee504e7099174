#pragma once

#include <vector>

#include "game/core/GameLanguage.h"

namespace game {

/// The player profile (static). This holds the part of the profile that start-up needs now: owned
/// weapons, the passed map index, the language choice and the chest and talent counts the tuning formulas
/// read; the other fields and their persistence join it with the profile's own work.
class UserData {
public:
    /// Owned weapon ids.
    static inline std::vector<int> UnlockedWeaponIds;
    /// Index in `GameDataManager::BigMapInfos` of the highest map won; -1 when none.
    static inline int PassedBigMapIndex = -1;
    /// Highest map index open to play.
    static inline int OpenBigMapIndex = 0;
    /// Diamond-chest opens left today; the daily maximum (8) for a new profile.
    static inline int RemainDiamondChestTimes = 8;
    /// Low-chest opens left today; the daily maximum (8) for a new profile.
    static inline int RemainLowChestTimes = 8;
    /// Sum of the bought levels of all talents; set by the load and raised by each later purchase.
    static inline int TalentBuyTimes = 0;
    /// The player's language as an engine system-language code.
    static inline int CurrentLanguage = 10;
    /// The device's language as a system-language code, from the engine's language code: 6 for "zh",
    /// 22 for "ja", 23 for "ko", 10 (English) for every other.
    static int SystemLanguage();
    /// The lookup column for a system-language code: CN for 6, 40 and 41, JP for 22, KR for 23, else EN.
    static GameLanguage ConvertLanguage(int systemLanguage);

    /// Loads the profile. For now every field gets its first-start value: the default weapons plus the
    /// weapon rewards of the maps open to play, and the device's language.
    static void LoadUserData();
    /// Starts the profile's run-time parts (quest progress, once quests exist).
    static void Start();
    /// Level used for a weapon's statistics: 0 for an unknown weapon, 1 for one hidden from the weapon
    /// library, else the saved level (0 while no level is saved).
    static int GetWeaponLevel(int weaponId);
};

}  // namespace game
