#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The persistent key-value settings store of the game, kept in one SQLite file.
///
/// Each key holds one typed value: a 32-bit int, a float or a text. Reading a key as another type
/// than the one it holds returns the caller's default (an int is not read as a float, nor a text as
/// a number). The whole store is read into memory when opened; writes change that copy, so reads
/// never touch the file and see every write at once. Flush commits every
/// pending change in one transaction, so after a crash the file holds either all of a batch or none
/// of it. Destruction flushes. Keys holding a NUL byte are refused with an error line. Main thread only.
///
/// Damage never costs more than the damaged rows: the file is checked when it opens; a file that
/// cannot be read as a store is set aside (renamed to "<file>.corrupt", a later one to "<file>.corrupt.2"
/// and on, so an earlier copy is never overwritten) and the store starts empty; a damaged file that still
/// reads is set aside and its readable keys move to a fresh file; a flush that fails on a damaged file
/// sets it aside and writes the whole in-memory store to a fresh file. Each of these says so in one error
/// line.
///
/// A file that opens but takes no write (read-only, locked by another writer, a full disk) is found at
/// open by a commit that changes nothing; the store then lives in memory only, says so in one error line
/// and names the problem in WriteProblem(), and leaves no journal of its own beside the file. A flush that
/// fails later keeps its changes pending for the next flush and is said once per cause.
class SettingsStore {
public:
    /// What an unusable file means by default: the store goes on in memory.
    static constexpr std::string_view kInMemoryOnly = "settings live in memory only";
    /// Opens (or creates) the store in the file and proves it takes a write; never null: a file that
    /// cannot be opened or written gives a store that lives in memory only (holding what the file held,
    /// when it could be read), after one error line, with WriteProblem() set. The line ends with what
    /// follows for the caller: `withoutFile` ("settings live in memory only" by default; a program that
    /// stops then says so instead).
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& file,
                                               std::string_view withoutFile = kInMemoryOnly);
    /// A store that lives in memory only (tests, headless runs); Flush keeps nothing on disk.
    static std::unique_ptr<SettingsStore> OpenInMemory();

    /// Flushes pending writes and closes the file.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The int under key, or def when absent or of another type.
    int GetInt(const std::string& key, int def = 0);
    /// Stores an int under key (replacing a value of any type).
    void SetInt(const std::string& key, int value);
    /// The float under key, or def when absent or of another type.
    float GetFloat(const std::string& key, float def = 0.0f);
    /// Stores a float under key (replacing a value of any type).
    void SetFloat(const std::string& key, float value);
    /// The text under key, or def when absent or of another type.
    std::string GetString(const std::string& key, const std::string& def = "");
    /// Stores a text under key (replacing a value of any type).
    void SetString(const std::string& key, const std::string& value);
    /// True when key holds a value of any type.
    bool HasKey(const std::string& key);
    /// Removes key (nothing happens when it is absent).
    void DeleteKey(const std::string& key);
    /// Removes every key.
    void DeleteAll();
    /// Commits every pending change in one transaction; returns false (after an error line) when the
    /// commit failed, in which case the changes stay pending. Costs nothing when nothing is pending.
    bool Flush();
    /// Number of changes waiting for the next Flush (a key written twice counts once).
    size_t PendingCount() const;
    /// The file behind the store (empty for an in-memory store).
    const std::filesystem::path& File() const;
    /// Why nothing set in this store reaches its file, in one sentence naming the file ("cannot write
    /// /data/settings.db: attempt to write a readonly database"); empty while flushes can reach it, and
    /// for a store opened in memory on purpose.
    const std::string& WriteProblem() const;

private:
    /// A stored value of one of the three kinds.
    using Value = std::variant<int, float, std::string>;

    SettingsStore(sqlite3* db, std::filesystem::path file);
    static sqlite3* OpenFile(const std::filesystem::path& file, int& error, std::string& reason);
    static bool SetUp(sqlite3* db);
    static std::unique_ptr<SettingsStore> InMemory(std::unordered_map<std::string, Value> values,
                                                   std::string problem);
    bool ReadRows(const char* sql);
    bool Prepare();
    bool Load();
    bool ProveWritable(int& error, std::string& reason);
    bool Salvage(const std::string& problem);
    std::optional<std::filesystem::path> StartFreshFile();
    bool FileMoved() const;
    void CloseDatabase();
    void FlushFailed(int error, const std::string& cause);
    static bool Refused(const std::string& key);
    const Value* Find(const std::string& key) const;
    void Put(const std::string& key, Value value);
    bool Commit();
    bool Exec(const char* sql);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::unordered_map<std::string, Value> values_;  // committed values with pending changes applied
    std::unordered_set<std::string> dirty_;          // keys changed since the last flush
    bool clearPending_ = false;                      // DeleteAll since the last flush
    int flushFailure_ = 0;                           // the cause of the failing flushes, said once; 0: none
    std::string writeProblem_;                       // why nothing reaches the file; empty: it does
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
};

}  // namespace engine
