// Settings store throughput: writes per second when a batch of writes is followed by one flush,
// and the cost of reads and of an empty flush.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// Times a settings store through batches of writes ended by a flush, through reads from memory and
// through flushes with nothing new to write. The file-backed benchmarks share one path per
// process: each creates the directory, opens the store, and at the end closes it and deletes the
// directory, so the next one starts without the earlier data. Keys are built before the timed
// loops, which keeps their string building out of the results.
fs::path BenchFile() {
    fs::path dir = fs::temp_directory_path() / ("redoubt_bench_settings_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / "settings.db";
}

std::vector<std::string> Keys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back("PPKey_Bench_" + std::to_string(i));
    return keys;
}

// One iteration = one batch of range(0) int writes and one durable flush.
void BM_BatchWriteAndFlush(benchmark::State& state) {
    fs::path file = BenchFile();
    auto store = engine::SettingsStore::Open(file);
    auto keys = Keys(static_cast<int>(state.range(0)));
    int generation = 0;
    for (auto _ : state) {
        ++generation;
        // The generation grows by one per batch, so a key never gets the value it already holds
        // from the previous batch.
        for (const std::string& key : keys) store->SetInt(key, generation);
        if (!store->Flush()) state.SkipWithError("flush failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // A rate counter is divided by elapsed time. Three iterations of 80 keys count as 240 writes
    // over the time they took, flushes included.
    state.counters["writes/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate);
    // The store is released before its directory is deleted, so the files are not removed under an
    // open store.
    store.reset();
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_BatchWriteAndFlush)->Arg(1)->Arg(10)->Arg(80)->Arg(1000)->Arg(10000)->UseRealTime();

// A save-like batch: short JSON container texts, changed every batch.
void BM_BatchStringWriteAndFlush(benchmark::State& state) {
    fs::path file = BenchFile();
    auto store = engine::SettingsStore::Open(file);
    auto keys = Keys(static_cast<int>(state.range(0)));
    std::string json = "{\"1003\":3,\"1004\":1,\"2001\":5,\"2002\":2,\"3001\":7,\"3002\":1,\"4001\":9}";
    for (auto _ : state) {
        // Flips the last character between a brace and a space, so the text differs from the
        // previous batch while its length stays the same.
        json.back() = json.back() == '}' ? ' ' : '}';
        for (const std::string& key : keys) store->SetString(key, json);
        store->Flush();
    }
    state.counters["writes/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate);
    store.reset();
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_BatchStringWriteAndFlush)->Arg(80)->Arg(1000)->UseRealTime();

void BM_Read(benchmark::State& state) {
    auto store = engine::SettingsStore::OpenInMemory();
    auto keys = Keys(100);
    for (const std::string& key : keys) store->SetInt(key, 1);
    size_t i = 0;
    benchsupport::CountAllocations allocs(state);
    // The index wraps at 100 keys, so read 101 returns to the first key.
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(keys[i++ % keys.size()]));
}
BENCHMARK(BM_Read);

void BM_EmptyFlush(benchmark::State& state) {
    fs::path file = BenchFile();
    auto store = engine::SettingsStore::Open(file);
    store->SetInt("k", 1);
    // Writes out the pending value first, leaving the timed flushes nothing to store.
    store->Flush();
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) benchmark::DoNotOptimize(store->Flush());
    }
    store.reset();
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_EmptyFlush);

}  // namespace
