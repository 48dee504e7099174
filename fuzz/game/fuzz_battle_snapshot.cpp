// A stored battle snapshot of arbitrary text: it is read as the main menu reads it, restored into a
// battle, saved again and read back. Text that does not read is refused with a warning, never a crash,
// and whatever is saved reads back as it was written.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/store/SettingsStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/JsonRead.h"
#include "game/core/Texts.h"
#include "game/data/profile/BattleSnapshot.h"
#include "game/data/profile/SettingsStoreJson.h"
#include "game/data/profile/UserData.h"
#include "tests/game/data/FakeBattleWorld.h"

namespace {
std::unique_ptr<engine::SettingsStore> store;

std::shared_ptr<game::BattleSnapshot> Read() {
    auto read =
        game::SettingsStoreJson::GetObject<game::BattleSnapshot>(*store, game::Texts::PPKey_BattleSnapshot);
    return read ? std::make_shared<game::BattleSnapshot>(std::move(*read)) : nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    store = engine::SettingsStore::OpenInMemory();
    game::UserData::UseStore(store.get());
    // A battle is only ever saved by a process that has loaded the profile: until then every write is
    // refused, and nothing would read back.
    game::UserData::LoadUserData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    store->DeleteAll();
    store->SetString(game::Texts::PPKey_BattleSnapshot, std::string(fuzz::AsText(data, size)));
    game::UserData::battleSnapshot = Read();
    if (!game::UserData::battleSnapshot) return 0;

    game::test::FakeBattleWorld world;
    game::IBattleWorld::Current = &world;
    game::UserData::RestoreSnapshot();
    game::UserData::SaveBattleSnapshot();
    game::IBattleWorld::Current = nullptr;

    const auto saved = game::UserData::battleSnapshot;
    const auto reread = Read();
    if (!saved || !reread) fuzz::Fail("a restored snapshot was lost by its save");
    if (game::JsonRead::Put(*saved) != game::JsonRead::Put(*reread))
        fuzz::Fail("the saved snapshot reads back changed");
    game::UserData::battleSnapshot.reset();
    return 0;
}
