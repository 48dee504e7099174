// A stored profile of arbitrary texts: each input line "key=value" is stored as a text under its key,
// then the profile is loaded against the shipped tables, its quest progress started and advanced, and
// saved. Damaged values are repaired with a warning, never a crash.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resource/Resources.h"
#include "engine/store/SettingsStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/data/GameDataManager.h"
#include "game/data/profile/QuestsManager.h"
#include "game/data/profile/UserData.h"

namespace {
std::unique_ptr<engine::SettingsStore> store;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    // The shipped quest table keeps the stored records of its quests, so they reach the quest manager.
    engine::Resources::SetRoot(std::filesystem::path(REDOUBT_SOURCE_DIR) / "assets");
    game::GameDataManager::LoadStaticDatas();
    store = engine::SettingsStore::OpenInMemory();
    game::UserData::UseStore(store.get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    store->DeleteAll();
    std::string_view text = fuzz::AsText(data, size);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            store->SetString(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    game::UserData::LoadUserData();
    game::UserData::Start();
    auto& quests = game::QuestsManager::Instance();
    quests.Check(game::CompleteType::NormalKill, 0, 0, 5);
    quests.Check(game::CompleteType::PassWeapon, 1, 1, 0, 0, 1002);
    const std::vector<int> qualities = {0, 2, 4};
    quests.Check(game::CompleteType::AllEquip, 0, 0, 0, 0, 0, false, &qualities, game::CompareType::EGreater);
    for (const auto& [id, info] : game::UserData::QuestsDynamicInfoDic) {
        if (info.QuestsState == game::QuestsState::Finished) {
            quests.Reward(id, {});
            break;
        }
    }
    game::UserData::SaveUserData();
    // End where the input began, an empty profile loaded: what the input allocated is freed within its own
    // run, so libFuzzer's leak check (which reruns and scans the heap after any run that ends holding more
    // than it began with) is left for real leaks.
    store->DeleteAll();
    game::UserData::LoadUserData();
    return 0;
}
