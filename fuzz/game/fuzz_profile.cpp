// A stored profile of arbitrary texts: each input line "key=value" is stored as a text under its key,
// then the profile is loaded and saved. Damaged values are repaired with a warning, never a crash.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store/SettingsStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/data/profile/UserData.h"

namespace {
std::unique_ptr<engine::SettingsStore> store;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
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
    game::UserData::SaveUserData();
    return 0;
}
