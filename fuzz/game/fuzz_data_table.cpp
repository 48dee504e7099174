// One shipped data table replaced by arbitrary bytes, then the whole data set read through the record
// rules and checked: a bad table is a DataLoadException or a reported problem, never a crash.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resource/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "game/data/DataCheck.h"

namespace {

struct Table {
    std::filesystem::path file;
    std::string shipped;
};

std::vector<Table> tables;

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The input replaces the shipped table it shares the longest opening with, so a seed taken from a table
// file (and most of its mutations) stays with that table.
const Table& TableFor(std::string_view input) {
    const Table* best = &tables.front();
    size_t bestLength = 0;
    for (const Table& table : tables) {
        auto [a, b] = std::mismatch(input.begin(), input.end(), table.shipped.begin(), table.shipped.end());
        const auto length = static_cast<size_t>(a - input.begin());
        if (length > bestLength) {
            best = &table;
            bestLength = length;
        }
    }
    return *best;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    const std::filesystem::path root = fuzz::ScratchFolder() / "assets";
    std::filesystem::copy(REDOUBT_SOURCE_DIR "/assets", root, std::filesystem::copy_options::recursive);
    engine::Resources::SetRoot(root);
    for (const auto& entry : std::filesystem::directory_iterator(root / "Datas")) {
        if (entry.path().extension() == ".json") tables.push_back({entry.path(), ReadFile(entry.path())});
    }
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.file < b.file; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (tables.empty()) return 0;
    const std::string_view input = fuzz::AsText(data, size);
    const Table& table = TableFor(input);
    fuzz::WriteFile(table.file, input);
    engine::Resources::ClearCache();
    std::ostringstream report;
    game::DataCheck::CheckShippedData(report);
    fuzz::WriteFile(table.file, table.shipped);
    return 0;
}
