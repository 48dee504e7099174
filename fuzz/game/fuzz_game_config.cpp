// A downloaded or cached remote configuration replaced by arbitrary bytes, read as the cache is read (Base64
// or plain JSON) and applied: a bad file is refused or has keys refused, never a crash, and the constants
// the formulas divide by or index stay usable.
#include <cstdint>

#include "engine/store/SettingsStore.h"
#include "engine/store/UserFiles.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/DataLoadException.h"
#include "game/data/StaticDatas.h"
#include "game/data/config/GameConfigUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    static engine::UserFiles files(fuzz::ScratchFolder());
    static auto settings = engine::SettingsStore::OpenInMemory();
    game::StaticDatas::ResetToDefaults();
    const auto text = fuzz::AsText(data, size);
    if (!files.WriteText("config.dat", text)) return 0;
    auto config = game::ReadCachedGameConfig(files, "config.dat");
    if (!config) return 0;
    try {
        game::DoUpdateConfig(*config, true, {settings.get(), true});
    } catch (const game::DataLoadException&) {
        // A variant switch reloads the shipped tables; their absence is not the configuration's fault.
    }
    using S = game::StaticDatas;
    if (S::BaseBattleLevelExp <= 0 || S::BaseExpPerUserLevel <= 0) fuzz::Fail("experience requirement");
    if (S::EquipLevelUpItemDan == 0 || S::ExpPerUserLevelDanFactor == 0.0f) fuzz::Fail("zero divisor");
    if (S::DiamondChestIntervals.empty() || S::LowChestIntervals.empty() ||
        S::DiamondDropCountPerLevel.size() < 2)
        fuzz::Fail("empty indexed list");
    S::GetUserLevelExp(10);
    S::GetEquipLevelUpCostItemCount(10);
    S::DiamondChestCD();
    // What is cached reads back as the same configuration.
    auto again = game::GameConfig::FromJson(config->ToJson());
    if (!again || again->ToJson() != config->ToJson()) fuzz::Fail("cache round trip");
    return 0;
}
