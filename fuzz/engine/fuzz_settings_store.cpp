// A settings store opened from arbitrary bytes: whatever the file holds, the store opens, takes writes,
// flushes them and reads them back after a reopen.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/store/SettingsStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

void RemoveStoreFiles(const std::filesystem::path& file) {
    std::error_code ec;
    // The store itself, then its damaged copies (".corrupt", ".corrupt.2" and on), each with companions.
    for (const char* copy : {"", ".corrupt", ".corrupt.2", ".corrupt.3", ".corrupt.4", ".corrupt.5"}) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::filesystem::path side = file;
            side += std::string(copy) + suffix;
            std::filesystem::remove(side, ec);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::ScratchFolder() / "settings.db";
    RemoveStoreFiles(file);
    fuzz::WriteFile(file, fuzz::AsText(data, size));

    const int level = static_cast<int>(size);
    const std::string note = "written after " + std::to_string(size) + " bytes";
    {
        auto store = engine::SettingsStore::Open(file);
        // Read what the file holds, as the game would at start.
        store->GetInt("PPKey_UserLevel", 1);
        store->GetFloat("PPKey_Volume", 1.0f);
        store->GetString("PPKey_Profile", "");
        store->SetInt("PPKey_UserLevel", level);
        store->SetString("PPKey_Profile", note);
        if (store->File().empty()) fuzz::Fail("a store on a file fell back to memory");
        if (!store->Flush()) fuzz::Fail("flush failed");
    }
    {
        auto store = engine::SettingsStore::Open(file);
        if (store->GetInt("PPKey_UserLevel", -1) != level) fuzz::Fail("a flushed int did not read back");
        if (store->GetString("PPKey_Profile", "") != note) fuzz::Fail("a flushed text did not read back");
    }
    RemoveStoreFiles(file);
    return 0;
}
